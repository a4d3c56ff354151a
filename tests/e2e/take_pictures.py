#!/usr/bin/env python3
"""Pictures of every window and of the main message boxes, taken from the real program
on an X server of its own (no window manager, so no title bars) while it repairs the
sample account set; then the version refusal of a machine without the edition.
Writes PNGs into --into and prints the Markdown that shows them."""
import argparse
import filecmp
import os
import subprocess
import sys

from famenu_e2e import expected
from famenu_e2e.desktop import missing_tools
from famenu_e2e.processes import wait_until
from famenu_e2e.session import Session, SharedDesktop

PAINT_TIMEOUT = 10
# The server box shows the port: a fixed one keeps the login picture the same from run to run.
PICTURE_PORT = 14330


class Photographer:
    def __init__(self, screen, folder, markdown_prefix):
        self.screen = screen
        self.folder = folder
        self.markdown_prefix = markdown_prefix
        self.taken = []

    def take(self, window, name, caption):
        """Captures window until two captures in a row are the same: it has finished painting."""
        path = os.path.join(self.folder, name + ".png")
        previous = path + ".previous.png"
        x_window = self.screen.x_window(window)

        def stable():
            if os.path.exists(path):
                os.replace(path, previous)
            subprocess.run(["import", "-window", x_window, "-strip", "-colors", "256", "PNG8:" + path],
                           env=self.screen.env, check=True, timeout=30)
            return os.path.exists(previous) and filecmp.cmp(path, previous, shallow=False)

        try:
            wait_until(stable, PAINT_TIMEOUT, f"{window.name!r} to finish painting", interval=0.1)
        finally:
            if os.path.exists(previous):
                os.remove(previous)
        self.taken.append((caption, f"{self.markdown_prefix}{name}.png"))

    def markdown(self):
        return "\n\n".join(f"**{caption}**\n\n![{caption}]({path})" for caption, path in self.taken)


def repair_walk(session, shots):
    user, screen = session.user, session.screen
    program = session.start_program()
    shots.take(screen.window(expected.WELCOME_TITLE), "window-welcome", "欢迎窗口 (welcome)")
    user.leave_welcome()
    login = user.type_server_and_password(session.standin.server_text, session.sa_password)
    user.wait_for_lists(login)
    shots.take(login, "window-login", "登陆 (login, lists filled)")
    user.choose_year(login, "2008")
    main = user.open_main_window(login)
    shots.take(main, "window-main", "固定资产菜单恢复工具 (main window)")
    survey = user.open_survey(main)
    user.wait_for_survey(survey)
    shots.take(survey, "window-survey", "全部检测 (every account set and year checked)")
    user.press(survey, "关闭")
    screen.wait_gone(survey)

    user.press(main, "检测")
    finding = screen.message(expected.APP_TITLE)
    shots.take(finding.window, "message-check-finding", "检测: a finding of the check")
    screen.answer(finding, "确定")
    user.answer("确定")

    user.press(main, "修复")
    user.answer("确定")
    user.answer("确定")
    month = screen.window(expected.MONTH_TITLE)
    user.choose_entry(month, month.find("combo box"), "3")
    shots.take(month, "window-set-month", "设置已结账月份 (month window, 3 chosen)")
    user.press(month, "确定")
    user.answer("是", expected.MONTH_QUESTION_TITLE)
    question = screen.message(expected.APP_TITLE)
    shots.take(question.window, "message-repair-question", "修复: the repair question")
    screen.answer(question, "是")
    shots.take(screen.window(expected.BACKUP_TITLE), "window-backup", "备份提示 (backup window)")
    user.back_up_on_server(lambda window: shots.take(window, "window-backup-done",
                                                     "备份提示 after 立即备份… (both files on the server)"))
    success = screen.message(expected.APP_TITLE)
    shots.take(success.window, "message-repair-succeeded", "修复: the success message")
    screen.answer(success, "确定")
    user.press(main, "退出")
    program.wait_for_exit(20)


def refusal_walk(session, shots):
    program = session.start_program(registered=False)
    session.user.leave_welcome()
    refusal = session.screen.message(expected.VERSION_TITLE)
    shots.take(refusal.window, "message-version-refusal", "版本提示: the edition is not installed")
    session.screen.answer(refusal, "确定")
    program.wait_for_exit(20)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the edition's executable")
    parser.add_argument("--standin", required=True, help="the sqlserver-standin executable")
    parser.add_argument("--source-dir", required=True, help="the project's folder (sample data, scripts)")
    parser.add_argument("--into", required=True, help="the folder for the pictures")
    parser.add_argument("--markdown-prefix", default="docs/", help="the pictures' folder as the Markdown names it")
    args = parser.parse_args()
    missing = missing_tools()
    if missing:
        sys.exit("this machine lacks " + ", ".join(missing))
    os.makedirs(args.into, exist_ok=True)
    with SharedDesktop() as shared:
        shots = Photographer(shared.screen, args.into, args.markdown_prefix)
        with Session(shared, args.program, args.standin, args.source_dir, standin_port=PICTURE_PORT) as session:
            repair_walk(session, shots)
            refusal_walk(session, shots)
    print(shots.markdown())


if __name__ == "__main__":
    main()
