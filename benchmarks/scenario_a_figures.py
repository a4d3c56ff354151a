#!/usr/bin/env python3
"""Scenario A of the end-to-end tests (login, 检测, 修复 with month 3, 退出) run once
against the stand-in process: the program's peak resident memory (VmHWM, taken just
before 退出) and the requests on the wire, counted from the stand-in's log and compared
with what the flow should send. Prints one JSON object.
The program runs with Qt's accessibility bridge on, which the driver reads it through."""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from famenu_e2e import expected, scenarios  # noqa: E402
from famenu_e2e.desktop import missing_tools  # noqa: E402
from famenu_e2e.session import Session, SharedDesktop  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        sys.exit("this machine lacks " + ", ".join(missing))

    with SharedDesktop() as shared, Session(shared, args.program, args.standin, args.source_dir) as session:
        run = scenarios.repair_with_month_3(session, session.start_program())
        sent = session.standin.requests()
    should = expected.scenario_a_requests()
    print(json.dumps({
        "peak_rss_kib": run.peak_rss_kib,
        "batches": sum(1 for kind, _ in sent if kind == "sql"),
        "expected_batches": sum(1 for kind, _ in should if kind == "sql"),
        "transaction_requests": sum(1 for kind, _ in sent if kind == "tm"),
        "expected_transaction_requests": sum(1 for kind, _ in should if kind == "tm"),
        "as_expected": sent == should and run.exit_code == 0,
    }))


if __name__ == "__main__":
    main()
