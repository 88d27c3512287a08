"""The benchmark's data files: generated once with tarnlow-generate-csv, then reused
while their manifest still matches."""

import json
import subprocess
import sys
import time

SEED = 1
DATASETS = [
    {"name": "gbk-crlf", "label": "GBK, CR LF", "encoding": "gbk", "endings": "crlf", "rows": 10_000_000},
    {"name": "utf8-lf", "label": "UTF-8, LF", "encoding": "utf8", "endings": "lf", "rows": 8_500_000},
]


def log(text):
    print(text, file=sys.stderr, flush=True)


def ensure_data(build_dir, data_dir, dataset, regenerate):
    """The data file and its manifest, generated unless a matching one is present."""
    data_file = data_dir / f"{dataset['name']}.csv"
    manifest_file = data_dir / f"{dataset['name']}.json"
    wanted = {"rows": dataset["rows"], "encoding": dataset["encoding"], "endings": dataset["endings"], "seed": SEED}
    if not regenerate and data_file.exists() and manifest_file.exists():
        manifest = json.loads(manifest_file.read_text())
        if all(manifest.get(key) == value for key, value in wanted.items()) and "searches" in manifest and \
                data_file.stat().st_size == manifest["bytes"]:
            return data_file, manifest
    log(f"generating {data_file} ...")
    started = time.monotonic()
    subprocess.run([str(build_dir / "tarnlow-generate-csv"), "--rows", str(dataset["rows"]),
                    "--encoding", dataset["encoding"], "--endings", dataset["endings"], "--seed", str(SEED),
                    "--manifest", str(manifest_file), str(data_file)], check=True)
    log(f"  {data_file.stat().st_size / 1e6:,.0f} MB in {time.monotonic() - started:.1f} s")
    return data_file, json.loads(manifest_file.read_text())
