"""One run of every end-to-end figure over one data file: the baselines (wc -l,
grep -c, dd), the load, the filter cases of its manifest and the export.

A user opens a file after some idle time, and on virtual machines memory freed
by one run goes back to the host within seconds: every run of a program, ours
or a baseline, starts after `idle_s` seconds without work, so that each one
pays for fresh memory as the user's would."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from script_session import ScriptFailed, ScriptSession, TimedOut

PAGE_ROWS = 20
EXPORT_CASE = ("=", 10)  # the filter whose result of a tenth of the rows is exported
# The region whose "=" result, 12% of the rows (bench/data/csv_rows.h), is sorted on its own.
RESULT_TO_SORT = ("华中", 12)
# The figures of the sorts and the statistics, in the order they are taken.
ORDER_FIGURES = ("result sort", "statistics", "numeric sort", "pinyin sort")


def case_key(case):
    return f"{case['operator']} {case['value']}"


def search_key(search):
    return search["kind"]


def search_grep(search, manifest):
    """The grep that does a search's work: its options and its pattern in the file's encoding."""
    return [*search["grep_options"].split(), search["grep_pattern"].encode(file_encoding(manifest))]


def file_encoding(manifest):
    return "gbk" if manifest["encoding"] == "gbk" else "utf-8"


def grep_literal(manifest):
    """The 10% "包含" value: a literal grep finds in the same rows the filter does."""
    case = next(c for c in manifest["filters"] if c["operator"] == "包含" and c["percent"] == 10)
    return case["value"]


def timed_command(*command):
    """Seconds the command took, and its output. The output goes to a pipe: GNU grep
    stops at the first match when it writes to /dev/null."""
    started = time.monotonic()
    output = subprocess.run(command, stdout=subprocess.PIPE, env={**os.environ, "LC_ALL": "C"}).stdout
    return time.monotonic() - started, output.decode().strip()


class FileRun:
    def __init__(self, build_dir, data_file, manifest, time_limit_s, given_up, idle_s):
        self.script = Path(build_dir) / "tarnlow-script"
        self.data_file = Path(data_file)
        self.manifest = manifest
        self.limit = time_limit_s
        # Cases cut short in an earlier run are not tried again.
        self.given_up = given_up
        self.idle_s = idle_s

    def _idle(self):
        time.sleep(self.idle_s)

    def measure(self):
        literal = grep_literal(self.manifest).encode(file_encoding(self.manifest))
        result = {"filters": {}}
        self._idle()
        result["wc_s"], result["wc_output"] = timed_command("wc", "-l", str(self.data_file))
        self._idle()
        result["grep_s"], result["grep_output"] = timed_command("grep", "-c", "-F", literal, str(self.data_file))
        result["search_greps"] = {}
        for search in self.manifest.get("searches", []):
            self._idle()
            seconds, output = timed_command("grep", *search_grep(search, self.manifest), str(self.data_file))
            result["search_greps"][search_key(search)] = {"seconds": seconds, "output": output}
        program_dir = Path(tempfile.mkdtemp(prefix="program-", dir=self.data_file.parent))
        try:
            self._measure_program(result, program_dir)
        except TimedOut as failure:  # only a load is let through cut short
            result["failure"] = str(failure)
            result["load_cut_short"] = True
        except ScriptFailed as failure:
            result["failure"] = str(failure)
        finally:
            shutil.rmtree(program_dir, ignore_errors=True)
        if "bytes" in result.get("export", {}):
            result["dd_s"] = self._time_dd(result["export"]["bytes"])
        return result

    def _measure_program(self, result, program_dir):
        session, load = self._open(program_dir)
        result.update(load)
        try:
            for case in self.manifest["filters"]:
                key = case_key(case)
                if key in self.given_up:
                    result["filters"][key] = {"cut_short": True}
                    continue
                if session is None:  # the previous case was cut short: load the file again
                    session, load = self._open(program_dir)
                try:
                    result["filters"][key] = self._filter(session, case, load["settled_kb"])
                except TimedOut:
                    session.kill()
                    session = None
                    self.given_up.add(key)
                    result["filters"][key] = {"cut_short": True}
                    continue
                if (case["operator"], case["percent"]) == EXPORT_CASE:
                    try:
                        result["export"] = self._export(session, program_dir)
                    except TimedOut:
                        session.kill()
                        session = None
                        result["export"] = {"cut_short": True}
            result["searches"] = {}
            for search in self.manifest.get("searches", []):
                if session is None:
                    session, load = self._open(program_dir)
                try:
                    result["searches"][search_key(search)] = self._search(session, search)
                except TimedOut:
                    session.kill()
                    session = None
                    result["searches"][search_key(search)] = {"cut_short": True}
            if session is not None:
                try:
                    result["order"] = self._order(session)
                except TimedOut as failure:
                    session.kill()
                    session = None
                    result["order"] = {"failure": str(failure)}
            if session is not None:
                result["session_peak_private_kb"] = session.peak_private_kb()
                result["session_peak_kb"] = session.close()
                session = None
        finally:
            if session is not None:
                session.kill()

    def _open(self, program_dir):
        self._idle()
        session = ScriptSession(self.script, program_dir)
        try:
            # The answer is for the question asked before a large file is read.
            session.send(["answer", "ok"], ["dialog", str(self.data_file)], ["dump", "summary"],
                         ["toolbar", 0], ["dump", "summary"], ["wait"], ["dump", "summary"])
            clicked, _ = session.next_dump(self.limit)
            shown, first_page = session.next_dump(self.limit)
            loaded, done = session.next_dump(self.limit)
        except TimedOut:
            session.kill()
            raise TimedOut(f"the load took longer than {self.limit:g} s") from None
        except BaseException:
            session.kill()
            raise
        if first_page["table"]["row_count"] != PAGE_ROWS or done["state"]["all_lines"] != self.manifest["lines"]:
            session.kill()
            raise ScriptFailed(f"the load showed {first_page['table']['row_count']} rows and kept "
                               f"{done['state']['all_lines']} lines")
        return session, {"first_page_s": shown - clicked,
                         "loaded_s": loaded - clicked,
                         "load_gap_ms": max(first_page["state"]["longest_gap_ms"], done["state"]["longest_gap_ms"]),
                         "loaded_peak_kb": session.memory_kb("VmHWM"),
                         "loaded_peak_private_kb": session.peak_private_kb(),
                         "settled_kb": session.memory_kb("VmRSS")}

    def _filter(self, session, case, settled_kb):
        session.reset_peak_memory()
        session.send(["select", "组合框_字段", case["field_item"]], ["select", "组合框_运算符", case["operator_item"]],
                     ["type", "编辑框_值", case["value"]], ["dump", "summary"], ["click", "按钮_筛选"],
                     ["dump", "summary"])
        clicked, _ = session.next_dump(self.limit)
        finished, done = session.next_dump(self.limit)
        return {"seconds": finished - clicked,
                "rows": done["table"]["row_count"],
                "gap_ms": done["state"]["longest_gap_ms"],
                # Beyond the loaded document's settled size, whatever the earlier results left behind:
                # at the peak during the pass, and what the result still holds once it is shown.
                "extra_peak_kb": session.memory_kb("VmHWM") - settled_kb,
                "extra_after_kb": session.memory_kb("VmRSS") - settled_kb}

    def _search(self, session, search):
        """One search, from the click on 筛选 to its end; a narrowing first filters
        the whole file (untimed), then filters within that result."""
        boxes = []
        if search["within"] is not None:
            within = search["within"]
            session.send(["select", "组合框_字段", within["field_item"]],
                         ["select", "组合框_运算符", within["operator_item"]],
                         ["type", "编辑框_值", within["value"]], ["click", "按钮_筛选"], ["dump", "summary"])
            session.next_dump(self.limit)
            boxes.append("选择框_结果中筛选")
        if search["every_field"]:
            boxes.append("选择框_所有字段")
        if search["regular_expression"]:
            boxes.append("选择框_正则")
        clicks = [["click", box] for box in boxes]
        session.send(*clicks, ["select", "组合框_字段", search["field_item"]],
                     ["select", "组合框_运算符", search["operator_item"]], ["type", "编辑框_值", search["value"]],
                     ["dump", "summary"], ["click", "按钮_筛选"], ["dump", "summary"], *clicks)
        clicked, _ = session.next_dump(self.limit)
        finished, done = session.next_dump(self.limit)
        return {"seconds": finished - clicked, "rows": done["table"]["row_count"],
                "gap_ms": done["state"]["longest_gap_ms"]}

    def _export(self, session, program_dir):
        # The export is written off the window thread: "wait" lasts until it is done.
        session.send(["dump", "summary"], ["click", "按钮_导出"], ["wait"], ["dump", "summary"])
        clicked, _ = session.next_dump(self.limit)
        finished, done = session.next_dump(self.limit)
        exported = list(program_dir.iterdir())
        size = sum(path.stat().st_size for path in exported)
        for path in exported:
            path.unlink()
        if not any(message["text"].startswith("导出成功") for message in done["messages"]):
            return {"failure": " / ".join(message["text"] for message in done["messages"])}
        return {"seconds": finished - clicked, "rows": done["table"]["row_count"], "bytes": size,
                "gap_ms": done["state"]["longest_gap_ms"]}

    def _field_item(self, operator):
        return next(c["field_item"] for c in self.manifest["filters"] if c["operator"] == operator)

    def _order(self, session):
        """The sorts and the statistics, each from the action to its end: the result of one
        region sorted by amount (a column of the table is its field item + 1), then, on the
        pages of the whole file, the statistics of the amounts and the sorts by amount and
        by remark (Hanzi, by pinyin)."""
        amount = self._field_item(">") + 1
        remark = self._field_item("包含") + 1
        equals = next(c for c in self.manifest["filters"] if c["operator"] == "=")
        figures = {}
        session.send(["select", "组合框_字段", equals["field_item"]], ["select", "组合框_运算符", equals["operator_item"]],
                     ["type", "编辑框_值", RESULT_TO_SORT[0]], ["click", "按钮_筛选"], ["dump", "summary"])
        _, filtered = session.next_dump(self.limit)
        figures["result rows"] = filtered["table"]["row_count"]
        figures["result sort"] = self._until_done(session, ["header", amount])
        session.send(["click", "按钮_首页"])
        figures["statistics"] = self._until_done(session, ["column_statistics", amount])
        figures["numeric sort"] = self._until_done(session, ["header", amount])
        figures["pinyin sort"] = self._until_done(session, ["header", remark])
        return figures

    def _until_done(self, session, action):
        """Seconds from the action to the end of the work it starts, the peak private memory
        meanwhile and the longest time the window went without dispatching events."""
        session.reset_peak_private_memory()
        session.send(["dump", "summary"], action, ["wait"], ["dump", "summary"])
        started, _ = session.next_dump(self.limit)
        finished, done = session.next_dump(self.limit)
        return {"seconds": finished - started, "peak_private_kb": session.peak_private_kb(),
                "gap_ms": done["state"]["longest_gap_ms"], "sort": done["sort"],
                "messages": [message["text"] for message in done["messages"]]}

    def _time_dd(self, size):
        """dd bs=4M of as many bytes as the export wrote, from a file of them in the
        page cache to a new file in the data folder, as the export writes one."""
        source = self.data_file.parent / "dd-source.bin"
        copy = self.data_file.parent / "dd-copy.bin"
        with open(self.data_file, "rb") as data, open(source, "wb") as out:
            out.write(data.read(size))
        self._idle()
        seconds, _ = timed_command("dd", f"if={source}", f"of={copy}", "bs=4M", "status=none")
        source.unlink()
        copy.unlink()
        return seconds
