#!/usr/bin/env python3
"""Prints the figures that scripts/bench.sh collected in FOLDER next to their targets."""
import json
import os
import sys


def load(folder, name):
    with open(os.path.join(folder, name)) as figures:
        return json.load(figures)


def median_ms(in_process, name):
    for entry in in_process["benchmarks"]:
        if entry["name"] == f"{name}/real_time_median" or (
                entry.get("run_name") == f"{name}/real_time" and entry.get("aggregate_name") == "median"):
            assert entry["time_unit"] == "ms"
            return entry["real_time"]
    raise KeyError(f"no median for {name}")


def median_counter(in_process, name, counter):
    for entry in in_process["benchmarks"]:
        if entry.get("run_name", "").startswith(name) and entry.get("aggregate_name") == "median":
            return entry[counter]
    raise KeyError(f"no median {counter} for {name}")


def start_ratio_rows(starts, where, bare_window):
    """The program's cold start over each of its two yardsticks' (the three starts in turn)."""
    program, bare, bare_in_faces = starts
    rows = []
    for anchor, label in (
            (bare, f"{bare_window}, its Chinese label in Qt's default font"),
            (bare_in_faces, f"{bare_window} in the welcome window's Chinese faces (宋体 9, 黑体 14.25 bold)")):
        ratio = program["median_ms"] / anchor["median_ms"]
        rows.append((f"Cold start {where} to the welcome window mapped, as a ratio to {label} "
                     f"(medians of {program['runs']}, the three starting in turn)",
                     f"{ratio:.2f} ({program['median_ms']:.0f} ms against {anchor['median_ms']:.0f} ms)", "<= 1.1",
                     ratio <= 1.1))
    return rows


def main(folder):
    cold_starts = load(folder, "cold_start.json")
    cold = cold_starts[0]
    in_process = load(folder, "in_process.json")
    scenario = load(folder, "scenario_a.json")
    rss_mb = scenario["peak_rss_kib"] * 1024 / 1e6
    cold_starts_windows = load(folder, "cold_start_windows.json")
    packages = load(folder, "packages.json")
    backup_tool = median_counter(in_process, "BackupOf200MbAccountDatabaseByTheTool", "real_time")
    backup_plain = median_counter(in_process, "BackupOf200MbAccountDatabaseByAPlainClient", "real_time")
    backup_ratio = backup_tool / backup_plain
    repaint_gap = median_counter(in_process, "BackupWindowRepaintsWhileTheBackupRuns", "longest_gap_ms")
    largest_mb = max(p["unzipped_bytes"] for p in packages.values()) / 1e6
    largest_zip_mb = max(p["zipped_bytes"] for p in packages.values()) / 1e6
    msi_ratio = max(p["msi_bytes"] / p["zipped_bytes"] for p in packages.values())
    largest_msi_mb = max(p["msi_bytes"] for p in packages.values()) / 1e6
    signing = load(folder, "signing.json")
    msi_install = load(folder, "msi_install_windows.json")[0]
    rows = [
        (f"Cold start to the welcome window mapped (Xvfb, median of {cold['runs']})",
         f"{cold['median_ms']:.1f} ms (min {cold['min_ms']:.1f}, max {cold['max_ms']:.1f})", "< 150 ms",
         cold["median_ms"] < 150),
    ] + start_ratio_rows(cold_starts, "(Xvfb)", "a bare Qt 6 window") + [
        ("Log-in as SA, OpenDbConnection, stock server offering TLS: the whole connection encrypted (in-process, loopback)",
         f"{median_ms(in_process, 'LogInAsSa/ServerOfferingTls'):.2f} ms", "< 30 ms",
         median_ms(in_process, "LogInAsSa/ServerOfferingTls") < 30),
        ("Log-in as SA, server requiring TLS: the whole connection encrypted",
         f"{median_ms(in_process, 'LogInAsSa/ServerRequiringTls'):.2f} ms", "< 30 ms",
         median_ms(in_process, "LogInAsSa/ServerRequiringTls") < 30),
        ("Log-in as SA, server without TLS on this machine (encrypted attempt, probe, then in clear)",
         f"{median_ms(in_process, 'LogInAsSa/ServerWithoutTls'):.2f} ms", "< 30 ms",
         median_ms(in_process, "LogInAsSa/ServerWithoutTls") < 30),
    ] + start_ratio_rows(cold_starts_windows, "of the Windows build under 32-bit Wine (Windows 7)",
                         "a bare Qt 5.15 window from the same folder") + [
        (f"Windows package per edition, unzipped (largest of {len(packages)})",
         f"{largest_mb:.1f} MB ({largest_zip_mb:.1f} MB zipped)", "<= 20 MB", largest_mb <= 20),
        (f"MSI per edition, as a ratio to the edition's zip (largest of {len(packages)})",
         f"{msi_ratio:.3f} (largest MSI {largest_msi_mb:.1f} MB)", "<= 1.05", msi_ratio <= 1.05),
        (f"Signing all {len(packages)} packages with a key in a software token ({signing['files']} files: "
         f"every .exe and .dll, each distinct one once, and every MSI)",
         f"{signing['seconds']:.1f} s", "< 30 s", signing["seconds"] < 30),
        ("Silent install of an MSI under 32-bit Wine (Windows 7), to the installed program's welcome window mapped",
         f"{msi_install['median_ms'] / 1000:.1f} s", "reported", True),
        ("Login OK to the main window shown (in-process, offscreen, loopback)",
         f"{median_ms(in_process, 'LoginOkToMainWindowShown'):.2f} ms", "< 30 ms",
         median_ms(in_process, "LoginOkToMainWindowShown") < 30),
        ("A whole repair, RepairFA (in-process, offscreen, loopback)",
         f"{median_ms(in_process, 'WholeRepairOfTheSampleAccountSet'):.2f} ms", "< 30 ms",
         median_ms(in_process, "WholeRepairOfTheSampleAccountSet") < 30),
    ] + [
        (f"SQL Server {release}: log-in as SA / a whole repair (in-process, loopback)",
         f"{median_ms(in_process, f'LogInAsSaToRelease/{release}'):.2f} ms / "
         f"{median_ms(in_process, f'WholeRepairOnRelease/{release}'):.2f} ms", "< 30 ms each",
         max(median_ms(in_process, f"LogInAsSaToRelease/{release}"),
             median_ms(in_process, f"WholeRepairOnRelease/{release}")) < 30)
        for release in ("2000", "2005", "2008", "2012", "2019")
    ] + [
        ("Login lists with 999 account sets, 20 years each (in-process, offscreen)",
         f"{median_ms(in_process, 'LoginListsWith999AccountSets'):.2f} ms", "< 50 ms",
         median_ms(in_process, "LoginListsWith999AccountSets") < 50),
        ("Survey of 999 account sets, 2 years each, per account set and year (in-process, offscreen, loopback)",
         f"{median_counter(in_process, 'SurveyOf999AccountSets', 'ms_per_set_year'):.2f} ms", "<= 2 ms",
         median_counter(in_process, "SurveyOf999AccountSets", "ms_per_set_year") <= 2),
        ("The survey's first rows painted, from the window shown",
         f"{median_counter(in_process, 'SurveyOf999AccountSets', 'first_rows_ms'):.0f} ms", "<= 100 ms",
         0 <= median_counter(in_process, "SurveyOf999AccountSets", "first_rows_ms") <= 100),
        ("Statements per account set and year in the survey, the lists included",
         f"{median_counter(in_process, 'SurveyOf999AccountSets', 'statements_per_set_year'):.2f}", "<= 6",
         median_counter(in_process, "SurveyOf999AccountSets", "statements_per_set_year") <= 6),
        ("立即备份… on a 200 MB account database (QMSYSTEM and it, backed up and verified): the tool's time over "
         "a plain client's for the same statements (in-process, loopback)",
         f"{backup_ratio:.2f} ({backup_tool:.0f} ms against {backup_plain:.0f} ms)", "<= 1.05", backup_ratio <= 1.05),
        ("The backup window while that backup runs: longest gap between two repaints of its progress bar, a "
         "repaint asked for every 10 ms (in-process, offscreen)",
         f"{repaint_gap:.0f} ms", "<= 100 ms", 0 < repaint_gap <= 100),
        ("Peak RSS of the program through scenario A (VmHWM)", f"{rss_mb:.1f} MB", "< 60 MB", rss_mb < 60),
        ("SQL batches on the wire in scenario A",
         f"{scenario['batches']} (+{scenario['transaction_requests']} transaction requests)",
         f"{scenario['expected_batches']} (+{scenario['expected_transaction_requests']})",
         scenario["as_expected"]),
    ]
    print("| Figure | Measured | Target | Met |")
    print("|---|---|---|---|")
    for figure, measured, target, met in rows:
        print(f"| {figure} | {measured} | {target} | {'yes' if met else 'NO'} |")
    print("\nIn-process medians are of 5 repetitions, on Qt's offscreen platform. The cold start runs the program "
          "on Xvfb without the accessibility bridge; scenario A runs it on Xvfb with the bridge on.")


if __name__ == "__main__":
    main(sys.argv[1])
