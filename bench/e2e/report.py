"""The medians of the runs, set against the baselines and the targets: one table
for the terminal (markdown) and the same rows as JSON."""

from statistics import median

from measurements import EXPORT_CASE, ORDER_FIGURES, RESULT_TO_SORT, case_key, grep_literal, search_key

GAP_LIMIT_MS = 100
# How many times the baseline each figure may take.
FIRST_PAGE_PER_WC = 1.5
LOADED_PER_WC = 2
FILTER_PER_GREP = {"=": 1, "包含": 3, ">": 3}
# A search against the grep that does its work: every field against grep -c -F, a
# regular expression over one field against grep -c -E, a filter within a tenth
# of the rows against grep -c of the whole file.
SEARCH_PER_GREP = {"every_field": 1, "expression": 1.5, "narrowing": 0.3}
ORDER_PER_GREP = {"result sort": 0.5, "statistics": 2, "numeric sort": 2.5, "pinyin sort": 4}
EXPORT_PER_DD = 3
# Private memory (RssAnon) at its peak over a whole session: a fixed allowance
# plus so many bytes a line, whatever the file's size; the file itself stays in
# the page cache. A result adds at most this many times the text of its rows.
PRIVATE_MEMORY_BASE = 64 << 20
MEMORY_PER_LINE = 16
MEMORY_PER_RESULT_BYTE = 1.5


def median_of(runs, get):
    values = [value for value in map(get, runs) if value is not None]
    return median(values) if values else None


def seconds_text(s):
    return "—" if s is None else f"{s:.2f} s"


def megabytes(byte_count):
    return f"{byte_count / 1e6:,.0f} MB"


def kb_bytes(kb):
    return None if kb is None else kb * 1024


class FileReport:
    """The rows of one data file."""

    def __init__(self, label, manifest, runs, time_limit_s):
        self.label = label
        self.manifest = manifest
        self.runs = runs
        self.limit = time_limit_s
        self.rows = []

    def build(self):
        m = self.manifest
        wc = median_of(self.runs, lambda r: r.get("wc_s"))
        grep = median_of(self.runs, lambda r: r.get("grep_s"))
        dd = median_of(self.runs, lambda r: r.get("dd_s"))
        counted = next((r for r in self.runs if "wc_output" in r), {})
        self._row(f"wc -l: {counted.get('wc_output', '').split(' ')[0]}", seconds_text(wc), value=wc)
        self._row(f"grep -c -F {grep_literal(m)}: {counted.get('grep_output', '')}", seconds_text(grep), value=grep)
        export_bytes = median_of(self.runs, lambda r: r.get("export", {}).get("bytes"))
        if dd is not None:
            self._row(f"dd bs=4M of {megabytes(export_bytes)}", seconds_text(dd), value=dd)
        for failure in {r["failure"] for r in self.runs if "failure" in r}:
            self._row("failure", failure)

        load_cut_short = any(r.get("load_cut_short") for r in self.runs)
        self._timed("first page", median_of(self.runs, lambda r: r.get("first_page_s")), wc, "wc -l",
                    FIRST_PAGE_PER_WC, load_cut_short)
        self._timed("fully loaded", median_of(self.runs, lambda r: r.get("loaded_s")), wc, "wc -l", LOADED_PER_WC,
                    load_cut_short)
        self._load_memory()
        self._gap("longest gap, load", median_of(self.runs, lambda r: r.get("load_gap_ms")))
        for case in m["filters"]:
            self._filter(case, grep)
        for search in m.get("searches", []):
            self._search(search)
        self._half_results()
        self._filter_gap()
        self._export(dd)
        self._order(grep)
        self._private_memory()
        return self.rows

    def _row(self, figure, value_text, compared="", ratio=None, target="", met=None, value=None):
        self.rows.append({"file": self.label, "figure": figure, "value": value, "value_text": value_text,
                          "compared_with": compared, "ratio": ratio, "target": target, "met": met})

    def _timed(self, figure, value, baseline, baseline_name, limit, cut_short=False):
        if cut_short:
            self._row(figure, f"> {self.limit:g} s (cut short)", baseline_name, None, f"≤ {limit}× {baseline_name}",
                      False)
            return
        ratio = value / baseline if value is not None and baseline else None
        self._row(figure, seconds_text(value), baseline_name, ratio, f"≤ {limit}× {baseline_name}",
                  None if ratio is None else ratio <= limit, value)

    def _gap(self, figure, gap_ms):
        self._row(figure, "—" if gap_ms is None else f"{gap_ms:.0f} ms", "", None, f"≤ {GAP_LIMIT_MS} ms",
                  None if gap_ms is None else gap_ms <= GAP_LIMIT_MS, gap_ms)

    def _load_memory(self):
        m = self.manifest
        peak = kb_bytes(median_of(self.runs, lambda r: r.get("loaded_peak_private_kb")))
        resident = kb_bytes(median_of(self.runs, lambda r: r.get("loaded_peak_kb")))
        allowed = PRIVATE_MEMORY_BASE + MEMORY_PER_LINE * m["lines"]
        self._row(f"peak private memory (RssAnon), loaded; VmHWM {'—' if resident is None else megabytes(resident)}",
                  "—" if peak is None else megabytes(peak), f"file {megabytes(m['bytes'])}, {m['lines']:,} lines",
                  None, f"≤ 64 MiB + {MEMORY_PER_LINE} B/line = {megabytes(allowed)}",
                  None if peak is None else peak <= allowed, peak)

    def _private_memory(self):
        m = self.manifest
        peak = kb_bytes(median_of(self.runs, lambda r: r.get("session_peak_private_kb")))
        allowed = PRIVATE_MEMORY_BASE + MEMORY_PER_LINE * m["lines"]
        self._row("peak private memory (RssAnon), whole session", "—" if peak is None else megabytes(peak),
                  f"{m['lines']:,} lines", None, f"≤ 64 MiB + {MEMORY_PER_LINE} B/line = {megabytes(allowed)}",
                  None if peak is None else peak <= allowed, peak)

    def _case_results(self, case):
        return [r["filters"].get(case_key(case), {}) for r in self.runs if "filters" in r]

    def _filter(self, case, grep):
        results = self._case_results(case)
        cut_short = any(result.get("cut_short") for result in results)
        rows = median_of(results, lambda result: result.get("rows"))
        expected = case["matching_rows"]
        count = "" if rows is None else f", {rows:,.0f} rows" + ("" if rows == expected else f" (≠ {expected:,})")
        figure = f"filter {case['operator']} {case['value']} ({case['percent']}%){count}"
        self._timed(figure, median_of(results, lambda result: result.get("seconds")), grep, "grep -c",
                    FILTER_PER_GREP[case["operator"]], cut_short)
        self.rows[-1]["rows"] = rows
        self.rows[-1]["expected_rows"] = expected
        self.rows[-1]["runs"] = results

    def _search(self, search):
        key = search_key(search)
        grep = median_of(self.runs, lambda r: r.get("search_greps", {}).get(key, {}).get("seconds"))
        counted = next((r["search_greps"][key]["output"] for r in self.runs if key in r.get("search_greps", {})), "")
        grep_name = f"grep {search['grep_options']} {search['grep_pattern']}"
        self._row(f"{grep_name}: {counted}", seconds_text(grep), value=grep)
        results = [r.get("searches", {}).get(key, {}) for r in self.runs if "searches" in r]
        rows = median_of(results, lambda result: result.get("rows"))
        expected = search["matching_rows"]
        count = "" if rows is None else f", {rows:,.0f} rows" + ("" if rows == expected else f" (≠ {expected:,})")
        boxes = "所有字段 " if search["every_field"] else f"{search['field']} "
        boxes += "正则 " if search["regular_expression"] else f"{search['operator']} "
        within = "" if search["within"] is None else \
            f" within {search['within']['operator']} {search['within']['value']}"
        self._timed(f"search {boxes}{search['value']}{within}{count}",
                    median_of(results, lambda result: result.get("seconds")), grep, grep_name,
                    SEARCH_PER_GREP[search["kind"]], any(result.get("cut_short") for result in results))
        self.rows[-1]["rows"] = rows
        self.rows[-1]["expected_rows"] = expected
        self._gap(f"longest gap, search {key}", median_of(results, lambda result: result.get("gap_ms")))

    def _half_cases(self):
        return [case for case in self.manifest["filters"] if case["percent"] == 50]

    def _half_results(self):
        cases = self._half_cases()
        counts = [median_of(self._case_results(case), lambda result: result.get("rows")) for case in cases]
        expected = [case["matching_rows"] for case in cases]
        self._row("rows of the 50% results", " / ".join("—" if n is None else f"{n:,.0f}" for n in counts),
                  "expected " + " / ".join(f"{n:,}" for n in expected), None, "all rows", counts == expected, counts)
        worst = None
        for case in cases:
            results = self._case_results(case)
            extra = kb_bytes(median_of(results, lambda result: result.get("extra_peak_kb")))
            held = kb_bytes(median_of(results, lambda result: result.get("extra_after_kb")))
            if extra is not None:
                ratio = extra / case["matching_line_bytes"]
                if worst is None or ratio > worst[0]:
                    worst = (ratio, extra, held, case)
        if worst is None:
            self._row("memory of a 50% result", "—", target=f"≤ {MEMORY_PER_RESULT_BYTE}× its text")
            return
        ratio, extra, held, case = worst
        self._row(f"peak memory added by a 50% result, worst ({case_key(case)}; {megabytes(held)} still held after)",
                  megabytes(extra), f"its text {megabytes(case['matching_line_bytes'])}", ratio,
                  f"≤ {MEMORY_PER_RESULT_BYTE}× its text", ratio <= MEMORY_PER_RESULT_BYTE, extra)

    def _filter_gap(self):
        worst = None
        for case in self.manifest["filters"]:
            gap = median_of(self._case_results(case), lambda result: result.get("gap_ms"))
            if gap is not None and (worst is None or gap > worst[0]):
                worst = (gap, case)
        if worst is None:
            self._gap("longest gap, filters", None)
        else:
            self._gap(f"longest gap, filters (worst: {case_key(worst[1])})", worst[0])

    def _export(self, dd):
        exports = [r.get("export", {}) for r in self.runs]
        case = next(c for c in self.manifest["filters"] if (c["operator"], c["percent"]) == EXPORT_CASE)
        rows = median_of(exports, lambda export: export.get("rows"))
        size = median_of(exports, lambda export: export.get("bytes"))
        figure = f"export of {case['matching_rows']:,} rows" + ("" if size is None else f" ({megabytes(size)})")
        for failure in {export["failure"] for export in exports if "failure" in export}:
            self._row("export failure", failure)
        self._timed(figure, median_of(exports, lambda export: export.get("seconds")), dd, "dd bs=4M", EXPORT_PER_DD,
                    any(export.get("cut_short") for export in exports))
        self.rows[-1]["rows"] = rows
        self._gap("longest gap, export", median_of(exports, lambda export: export.get("gap_ms")))


    def _order(self, grep):
        orders = [r.get("order", {}) for r in self.runs]
        for failure in {order["failure"] for order in orders if "failure" in order}:
            self._row("sort or statistics failure", failure)
        result_rows = median_of(orders, lambda order: order.get("result rows"))
        names = {"result sort": f"sort of the {RESULT_TO_SORT[0]} result"
                                + ("" if result_rows is None else f" ({result_rows:,.0f} rows)") + " by amount",
                 "statistics": "column statistics of the amounts",
                 "numeric sort": "sort of the whole file by amount (numbers)",
                 "pinyin sort": "sort of the whole file by remark (Hanzi, pinyin)"}
        allowed = PRIVATE_MEMORY_BASE + MEMORY_PER_LINE * self.manifest["lines"]
        for figure in ORDER_FIGURES:
            taken = [order.get(figure, {}) for order in orders]
            self._timed(names[figure], median_of(taken, lambda t: t.get("seconds")), grep, "grep -c",
                        ORDER_PER_GREP[figure])
            peak = kb_bytes(median_of(taken, lambda t: t.get("peak_private_kb")))
            self._row(f"peak private memory, {names[figure]}", "—" if peak is None else megabytes(peak), "", None,
                      f"≤ {megabytes(allowed)}", None if peak is None else peak <= allowed, peak)
            self._gap(f"longest gap, {names[figure]}", median_of(taken, lambda t: t.get("gap_ms")))


def markdown(rows):
    lines = ["| file | figure | median | compared with | ratio | target | |",
             "|---|---|---|---|---|---|---|"]
    for row in rows:
        ratio = "" if row["ratio"] is None else f"{row['ratio']:.2f}×"
        verdict = {True: "met", False: "**not met**", None: ""}[row["met"]]
        lines.append(f"| {row['file']} | {row['figure']} | {row['value_text']} | {row['compared_with']} | "
                     f"{ratio} | {row['target']} | {verdict} |")
    return "\n".join(lines)
