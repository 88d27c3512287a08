"""A running tarnlow-script, fed its script a few actions at a time, whose dumps are
timestamped the moment they arrive on its standard output."""

import json
import os
import select
import subprocess
import threading
import time


class TimedOut(Exception):
    """The awaited dump did not arrive within the time limit."""


class ScriptFailed(Exception):
    """tarnlow-script ended before printing the awaited dump."""


class ScriptSession:
    def __init__(self, executable, program_dir, launcher=()):
        self._process = subprocess.Popen(
            [*launcher, str(executable), "--program-dir", str(program_dir)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self._received = b""
        self._lines = []  # (arrival time, line) not yet taken
        # Private memory (RssAnon) is sampled all along: the kernel keeps no peak of it.
        self._peak_anon_kb = 0
        self._sampling = True
        self._sampler = threading.Thread(target=self._sample_private_memory, daemon=True)
        self._sampler.start()

    def _sample_private_memory(self):
        while self._sampling:
            try:
                self._peak_anon_kb = max(self._peak_anon_kb, self.memory_kb("RssAnon"))
            except (OSError, KeyError):
                return
            time.sleep(0.002)

    def peak_private_kb(self):
        """The largest RssAnon seen since the start or the last reset, in kB."""
        return self._peak_anon_kb

    def reset_peak_private_memory(self):
        self._peak_anon_kb = 0

    @property
    def pid(self):
        return self._process.pid

    def send(self, *actions):
        data = "".join(json.dumps(action, ensure_ascii=False) + "\n" for action in actions).encode()
        while data:
            written = os.write(self._process.stdin.fileno(), data)
            data = data[written:]

    def next_dump(self, timeout_s):
        """The next dump as (time.monotonic() of its arrival, parsed JSON)."""
        deadline = time.monotonic() + timeout_s
        stdout = self._process.stdout.fileno()
        while not self._lines:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimedOut(f"no dump within {timeout_s:g} s")
            ready, _, _ = select.select([stdout], [], [], remaining)
            if not ready:
                continue
            chunk = os.read(stdout, 1 << 16)
            arrived = time.monotonic()
            if not chunk:
                raise ScriptFailed(self._process.stderr.read().decode(errors="replace").strip()
                                   or "tarnlow-script ended early")
            self._received += chunk
            *complete, self._received = self._received.split(b"\n")
            self._lines.extend((arrived, line) for line in complete)
        arrived, line = self._lines.pop(0)
        return arrived, json.loads(line)

    def memory_kb(self, field):
        """VmRSS (now) or VmHWM (peak since start or the last reset) in kB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise KeyError(field)

    def reset_peak_memory(self):
        # Writing 5 to clear_refs sets VmHWM back to the current resident size.
        with open(f"/proc/{self.pid}/clear_refs", "w") as clear_refs:
            clear_refs.write("5")

    def close(self):
        """Closes the window and answers the process's peak resident size in kB."""
        self.send(["close"])
        self._process.stdin.close()
        return self._reap()

    def kill(self):
        self._process.kill()
        self._reap()

    def _reap(self):
        self._sampling = False
        self._sampler.join()
        _, status, usage = os.wait4(self.pid, 0)
        self._process.returncode = os.waitstatus_to_exitcode(status)
        self._process.stdout.close()
        self._process.stderr.close()
        return usage.ru_maxrss
