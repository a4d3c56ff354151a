"""Whole walks through the program, recorded for the tests to check and the
benchmarks to measure."""
from dataclasses import dataclass, field

from . import expected

EXIT_TIMEOUT = 20


@dataclass
class RepairRun:
    """What the user saw and what the process did while repairing account set 001, 2008."""
    accounts: list = field(default_factory=list)
    years: list = field(default_factory=list)
    year_preselected: str = ""
    values_before: list = field(default_factory=list)
    check_messages: list = field(default_factory=list)
    repair_messages: list = field(default_factory=list)
    month_preselected: str = ""
    repair_details: str = ""
    peak_rss_kib: int = 0
    exit_code: int = -1


def repair_with_month_3(session, program):
    """Login, 检测, 修复 with 3 as the latest closed month, backup confirmed, 退出."""
    user, screen = session.user, session.screen
    run = RepairRun()
    main, (run.accounts, run.years, run.year_preselected) = user.log_in(
        session.standin.server_text, session.sa_password, "2008")
    return check_and_repair_with_month_3(session, program, main, run)


def check_and_repair_with_month_3(session, program, main, run, backup=None, month="3", leave=True):
    """From the main window of account set 001, 2008: 检测, 修复 with month 3, 退出. backup:
    what the user does in the backup window (default: ticks the box and confirms); month: the
    month chosen instead; leave=False: the main window stays open."""
    user, screen = session.user, session.screen
    run.values_before = user.shown_values(main)

    user.press(main, "检测")
    run.check_messages = [user.answer("确定").text for _ in range(2)]

    user.press(main, "修复")
    run.repair_messages = [user.answer("确定").text for _ in range(2)]
    month_window, run.month_preselected = user.choose_month(month)
    run.repair_messages.append(user.answer("是", expected.MONTH_QUESTION_TITLE).text)
    screen.wait_gone(month_window)
    question = user.answer("是", expected.APP_TITLE)
    run.repair_messages.append(question.text)
    run.repair_details = question.details
    (backup or user.confirm_backup)()
    run.repair_messages.append(user.answer("确定").text)

    run.peak_rss_kib = program.peak_rss_kib()
    if not leave:
        return run
    user.press(main, "退出")
    run.exit_code = program.wait_for_exit(EXIT_TIMEOUT)
    return run


@dataclass
class SurveyRun:
    """What the survey window showed before its first row was opened."""
    summary: str = ""
    rows: list = field(default_factory=list)
    requests_before: int = 0
    requests_after: int = 0


def survey_then_open_the_first_row(session, main):
    """The toolbar's 全部检测 on the main window; once the survey is done, its first row is
    selected and opened with 打开. The main window that comes up in its place."""
    user, screen = session.user, session.screen
    survey_run = SurveyRun(requests_before=len(session.standin.requests()))
    survey = user.open_survey(main)
    survey_run.summary = user.wait_for_survey(survey)
    survey_run.rows = user.survey_rows(survey)
    survey_run.requests_after = len(session.standin.requests())
    screen.click(user.survey_cells(survey)[0])
    user.press(survey, "打开")
    screen.wait_gone(survey)
    screen.wait_gone(main)
    return screen.window(expected.MAIN_TITLE), survey_run


@dataclass
class UndoRun:
    """What the user saw while taking the last repair back with 撤销修复."""
    question: str = ""
    requests_at_question: int = 0
    message: str = ""
    enabled_after: bool = True


def undo_last_repair(session, main):
    """The toolbar's 撤销修复, 是 to its question, 确定 to how it ended."""
    user, screen = session.user, session.screen
    undo = UndoRun()
    screen.click(main.find("push button", "撤销修复"))
    question = screen.message(expected.APP_TITLE)
    undo.question = question.text
    undo.requests_at_question = len(session.standin.requests())
    screen.answer(question, "是")
    undo.message = user.answer("确定").text
    undo.enabled_after = main.find("push button", "撤销修复").has_state("ENABLED")
    return undo
