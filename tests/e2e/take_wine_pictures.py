#!/usr/bin/env python3
"""Pictures of the Windows build's windows and main message boxes, taken under Wine from
the program unzipped from its package (no window manager, so no title bars) while it
repairs the sample account set; then the version refusal of a machine without the edition.
Writes PNGs into --into and prints the Markdown that shows them."""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

from famenu_e2e import expected
from famenu_e2e.editions import edition_of
from famenu_e2e.processes import Processes, wait_until
from famenu_e2e.session import SharedDesktop, sample_scripts
from famenu_e2e.standin import Standin
from famenu_e2e.wine import WineDesktop, WinePrefix, WineProgram, missing_tools, unzip_package
from famenu_e2e.wine_user import (MAIN_CHECK, MAIN_EXIT, MAIN_SURVEY_BUTTON, MONTH_SET, SURVEY_CLOSE, SURVEY_READS,
                                  WineUser)

PAINT_TIMEOUT = 10
PICTURE_PORT = 14331  # the server box shows it: fixed, so the picture is the same every run
SA_PASSWORD = "W7demo"


class Photographer:
    def __init__(self, x, folder, markdown_prefix):
        self.x, self.folder, self.markdown_prefix = x, folder, markdown_prefix
        self.taken = []

    def take(self, window, name, caption):
        """Captures window until two captures in a row are the same: it has finished painting."""
        path = os.path.join(self.folder, name + ".png")
        previous = path + ".previous.png"

        def stable():
            if os.path.exists(path):
                os.replace(path, previous)
            subprocess.run(["import", "-window", window.id, "-strip", "-colors", "256", "PNG8:" + path],
                           env=self.x.env, check=True, timeout=30)
            return os.path.exists(previous) and filecmp.cmp(path, previous, shallow=False)

        try:
            wait_until(stable, PAINT_TIMEOUT, f"{window.title!r} to finish painting", interval=0.2)
        finally:
            if os.path.exists(previous):
                os.remove(previous)
        self.taken.append((caption, f"{self.markdown_prefix}{name}.png"))

    def markdown(self):
        return "\n\n".join(f"**{caption}**\n\n![{caption}]({path})" for caption, path in self.taken)


def repair_walk(x, user, program, shots):
    shots.take(x.window(expected.WELCOME_TITLE), "window-welcome", "欢迎窗口 (welcome)")
    login = user.type_server_and_password()
    shots.take(login, "window-login", "登陆 (login, lists filled)")
    main = user.log_in_to_2008(login)
    shots.take(main, "window-main", "固定资产菜单恢复工具 (main window)")

    before = len(user.standin.requests())
    main.click(MAIN_SURVEY_BUTTON)
    survey = x.window(expected.SURVEY_TITLE)
    wait_until(lambda: len(user.standin.requests()) >= before + SURVEY_READS, 60, "the survey's reads")
    shots.take(survey, "window-survey", "全部检测 (the survey of every account set and year)")
    survey.click(SURVEY_CLOSE)
    x.wait_gone(survey)

    main.click(MAIN_CHECK)
    shots.take(x.window(expected.APP_TITLE), "message-check-finding", "检测: a finding of the check")
    user.answer_findings()

    month = user.choose_month_3(main)
    shots.take(month, "window-set-month", "设置已结账月份 (month window, 3 chosen)")
    month.click(MONTH_SET)
    x.answer_message(expected.MONTH_QUESTION_TITLE)
    x.wait_gone(month)
    shots.take(x.window(expected.APP_TITLE), "message-repair-question", "修复: the repair question")
    x.answer_message(expected.APP_TITLE)
    shots.take(x.window(expected.BACKUP_TITLE), "window-backup", "备份提示 (backup window)")
    user.back_up_on_server(lambda window: shots.take(window, "window-backup-done",
                                                     "备份提示 after 立即备份… (both files on the server)"))
    shots.take(x.window(expected.APP_TITLE), "message-repair-succeeded", "修复: the success message")
    x.answer_message(expected.APP_TITLE)
    main.click(MAIN_EXIT)
    program.wait_for_exit(30)


def refusal_walk(x, user, program, shots):
    user.leave_welcome()
    shots.take(x.window(expected.VERSION_TITLE), "message-version-refusal", "版本提示: the edition is not installed")
    x.answer_message(expected.VERSION_TITLE)
    program.wait_for_exit(30)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--package", required=True, help="the edition's zip from scripts/package-windows.sh")
    parser.add_argument("--standin", required=True, help="the sqlserver-standin executable (Linux)")
    parser.add_argument("--source-dir", required=True, help="the project's folder (sample data, scripts)")
    parser.add_argument("--into", required=True, help="the folder for the pictures")
    parser.add_argument("--markdown-prefix", default="docs/windows/", help="the pictures' folder as the Markdown names it")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        sys.exit("this machine lacks " + ", ".join(missing))
    os.makedirs(args.into, exist_ok=True)
    with SharedDesktop() as shared:
        folder = shared.desktop.folder
        x = WineDesktop(shared.desktop)
        shots = Photographer(x, args.into, args.markdown_prefix)
        program_folder = unzip_package(args.package, tempfile.mkdtemp(prefix="unzipped-", dir=folder))
        executable = os.path.join(program_folder, os.path.basename(program_folder) + ".exe")
        processes = Processes()
        try:
            standin = Standin(processes, args.standin, sample_scripts(args.source_dir), SA_PASSWORD, folder,
                              PICTURE_PORT)
            user = WineUser(x, standin, SA_PASSWORD)
            for edition, walk in ((edition_of(program_folder), repair_walk), (None, refusal_walk)):
                prefix = WinePrefix(folder, shared.desktop.env, args.source_dir, edition)
                walk(x, user, WineProgram(processes, executable, shared.desktop.env, prefix, folder), shots)
        finally:
            processes.close()
    print(shots.markdown())


if __name__ == "__main__":
    main()
