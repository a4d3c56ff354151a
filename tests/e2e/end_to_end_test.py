#!/usr/bin/env python3
"""The real program as a separate process on an X server of its own, driven with keys
and clicks, against the SQL Server stand-in (a process too) with the sample data.
Exits with 77 (skipped) when the machine lacks the X server or the driver's tools."""
import argparse
import sys
import unittest

from famenu_e2e import expected, scenarios
from famenu_e2e.backup_proof import BackupProof, account_set_as_stored, paths_from_label
from famenu_e2e.desktop import missing_tools
from famenu_e2e.session import Session, SharedDesktop

SKIPPED = 77


class EndToEndTest(BackupProof, unittest.TestCase):
    paths = None  # (program, stand-in, source folder), from the command line

    @classmethod
    def setUpClass(cls):
        cls.shared = SharedDesktop().__enter__()
        cls.addClassCleanup(cls.shared.close)

    def setUp(self):
        self.session = Session(self.shared, *self.paths).__enter__()
        self.addCleanup(self.session.close)
        self.user = self.session.user
        self.screen = self.session.screen
        self.standin = self.session.standin

    def test_repair_from_the_welcome_window_to_exit(self):
        run = scenarios.repair_with_month_3(self.session, self.session.start_program())

        self.assertEqual(run.accounts, expected.ACCOUNT_ENTRIES)
        self.assertEqual((run.years, run.year_preselected), (["2008", "2009"], "2009"))
        self.assertEqual(run.values_before, expected.SHOWN_BEFORE_REPAIR)
        findings = [expected.MONTH_MISMATCH, expected.CLOSED_MONTH_GAP]
        self.assertEqual(run.check_messages, findings)
        self.assertEqual(run.month_preselected, "2", "the month list starts at the closed month shown")
        self.assertEqual(run.repair_messages, findings + [expected.month_question(3), expected.REPAIR_QUESTION,
                                                          expected.REPAIR_SUCCEEDED])
        self.assertIn(expected.REPAIR_WITH_MONTH_3[0], run.repair_details, "the details list the statements")
        self.assertEqual(run.exit_code, 0)

        self.assertEqual(self.standin.requests(), expected.scenario_a_requests())
        self.assert_databases_repaired()
        self.assert_program_finds_nothing_to_repair()

    def test_survey_from_the_toolbar_opens_a_set_needing_repair_which_is_then_repaired(self):
        program = self.session.start_program()
        first_main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2009")
        main, survey = scenarios.survey_then_open_the_first_row(self.session, first_main)

        self.assertEqual(survey.summary, "共检测 8 个账套年度，其中 5 个需要修复")
        self.assertEqual([row[:3] for row in survey.rows], [
            ["需要修复", "[001]演示科技有限公司", "2008"], ["需要修复", "[002]华东贸易集团", "2009"],
            ["需要修复", "[003]北方制造股份", "2010"], ["需要修复", "[004]南方物流有限公司", "2009"],
            ["需要修复", "[006]中原农业合作社", "2011"], ["无法检测", "[005]西部能源公司", "2010"],
            ["无法检测", "[007]空帐套测试", ""], ["正常", "[001]演示科技有限公司", "2009"]])
        self.assertEqual(survey.rows[0][3:], ["4", "2", "2008-03-15", "4", "2008-01-01", "2",
                                              expected.MONTH_MISMATCH + " " + expected.CLOSED_MONTH_GAP])
        survey_requests = self.standin.requests()[survey.requests_before:survey.requests_after]
        self.assertEqual(len(survey_requests), 1 + 7 + 3 * 7, "account list, year lists, three reads a year")
        for kind, text in survey_requests:
            self.assertEqual((kind, text.lstrip()[:7].upper()), ("sql", "SELECT "), text)

        run = scenarios.check_and_repair_with_month_3(self.session, program, main, scenarios.RepairRun())
        self.assertEqual(run.values_before, expected.SHOWN_BEFORE_REPAIR)
        self.assertEqual(run.check_messages, [expected.MONTH_MISMATCH, expected.CLOSED_MONTH_GAP])
        self.assertEqual(run.repair_messages[-1], expected.REPAIR_SUCCEEDED)
        self.assertEqual(run.exit_code, 0)
        after_survey = self.standin.requests()[survey.requests_after:]
        self.assertEqual(after_survey, expected.scenario_a_requests()[len(expected.LOGIN_LISTS):],
                         "opened as the login window's OK opens it: the account database, the six reads")
        self.assert_databases_repaired()

    def test_backup_taken_by_the_button_restores_the_set_as_it_was(self):
        before = account_set_as_stored(self.standin)
        program = self.session.start_program()
        main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2008")
        shown = {}
        run = scenarios.check_and_repair_with_month_3(
            self.session, program, main, scenarios.RepairRun(),
            backup=lambda: shown.setdefault("files", self.user.back_up_on_server()))
        self.assertEqual(run.repair_messages[-1], expected.REPAIR_SUCCEEDED)
        self.assertEqual(run.exit_code, 0)
        self.assert_databases_repaired()

        system_path, account_path = paths_from_label(shown["files"])
        self.assert_backup_sent_before_the_repair(self.standin.requests(), system_path, account_path)
        self.assert_restores_the_set_as_it_was(self.standin, system_path, account_path, before)

    def test_wrong_month_is_undone_to_the_exact_prior_state_and_the_right_one_repairs_clean(self):
        before = account_set_as_stored(self.standin)
        program = self.session.start_program()
        main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2008")
        scenarios.check_and_repair_with_month_3(self.session, program, main, scenarios.RepairRun(), leave=False)
        self.assert_databases_repaired()
        after_repair = len(self.standin.requests())

        undo = scenarios.undo_last_repair(self.session, main)
        self.assertIn("最新会计日期（AccInformation.dWritableDate）：2008-4-15 → 2008-03-15", undo.question)
        self.assertEqual(undo.requests_at_question, after_repair, "nothing is sent before 是")
        self.assertEqual(undo.message, expected.UNDO_SUCCEEDED)
        self.assertFalse(undo.enabled_after, "the record is gone with its undo")
        undo_requests = self.standin.requests()[after_repair:]
        self.assertEqual(undo_requests[:2],
                         [("tm", "begin"), ("sql", expected.RECORD_READ + "\n" + expected.MONTH_ROWS_READ)])
        self.user.press(main, "退出")
        self.assertEqual(program.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)
        self.assertEqual(account_set_as_stored(self.standin), before, "read back by a plain client")

        program = self.session.start_program()
        main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2008")
        self.assertEqual(self.user.shown_values(main), expected.SHOWN_BEFORE_REPAIR)
        run = scenarios.check_and_repair_with_month_3(self.session, program, main, scenarios.RepairRun(), month="5")
        self.assertEqual(run.repair_messages[-1], expected.REPAIR_SUCCEEDED)
        program = self.session.start_program()
        main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2008")
        self.assertEqual(self.user.shown_values(main), ["2008-01-01", "2008-6-15", "5", "6", "5", "6"])
        self.user.press(main, "检测")
        self.assertEqual(self.user.answer("确定", expected.APP_TITLE).text, expected.NO_FINDING)
        self.user.press(main, "退出")
        self.assertEqual(program.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)

    def assert_databases_repaired(self):
        self.assertEqual(self.standin.query("select iModiPeri from QMSYSTEM..ua_account_sub "
                                            "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"), [["4"]])
        self.assertEqual(
            self.standin.query("select cName, cValue from AccInformation where cSysID='fa' order by cName",
                               "QMDATA_001_2008"),
            [["dStartDate", "2008-01-01"], ["dWritableDate", "2008-4-15"], ["iLastPeriod", "4"],
             ["iLastSendDeprPeriod", "3"]])
        self.assertEqual(self.standin.query("select iperiod, bflag_FA from GL_mend order by iperiod",
                                            "QMDATA_001_2008"),
                         [[str(p), "1" if p <= 3 else "0"] for p in range(1, 13)])
        self.assertEqual(self.standin.query("select sModelID from fa_VtsObject where iMonth=3 order by sModelID",
                                            "QMDATA_001_2008"), [["1"], ["2"], ["3"]])

    def assert_program_finds_nothing_to_repair(self):
        program = self.session.start_program()
        main, _ = self.user.log_in(self.standin.server_text, self.session.sa_password, "2008")
        self.assertEqual(self.user.shown_values(main), expected.SHOWN_AFTER_REPAIR)
        self.user.press(main, "检测")
        self.assertEqual(self.user.answer("确定", expected.APP_TITLE).text, expected.NO_FINDING)
        self.user.press(main, "退出")
        self.assertEqual(program.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)

    def test_edition_not_installed_ends_the_program_after_the_message(self):
        program = self.session.start_program(registered=False)
        self.user.leave_welcome()
        message = self.screen.message(expected.VERSION_TITLE)
        self.assertEqual(message.text, expected.not_installed(self.session.edition))
        self.screen.click(message.window.find("push button", starts_with="确定"))
        self.assertEqual(program.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)
        self.assertEqual(self.standin.requests(), [])

    def test_second_start_is_refused_while_the_first_goes_on(self):
        first = self.session.start_program()
        welcome = self.screen.window(expected.WELCOME_TITLE)
        second = self.session.start_program()
        message = self.screen.message(expected.APP_TITLE)
        self.assertEqual(message.text, expected.SECOND_INSTANCE)
        self.assertEqual([w.name for w in self.screen.windows()], [expected.APP_TITLE], "no window but the message")
        self.screen.click(message.window.find("push button", starts_with="确定"))
        self.assertEqual(second.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)

        self.screen.watch(first)
        self.assertTrue(first.running())
        self.assertEqual([w.name for w in self.screen.windows()], [welcome.name], "the first goes on untouched")
        self.user.press(self.screen.window(expected.WELCOME_TITLE), "退出")
        self.assertEqual(first.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)

    def test_refused_password_keeps_the_login_window_with_empty_lists(self):
        program = self.session.start_program()
        self.user.leave_welcome()
        login = self.user.type_server_and_password(self.standin.server_text, "not the password")
        # The server's own words reach the user (a Chinese server's: 用户 'sa' 登录失败。).
        self.assertIn("登录失败", self.user.answer("确定", expected.APP_TITLE).text)

        self.assertEqual([w.name for w in self.screen.windows()], [expected.LOGIN_TITLE])
        account, year = self.user.lists(login)
        self.assertEqual((account.combo_entries(), year.combo_entries()), ([], []))
        self.assertEqual(self.standin.requests(), [])
        self.user.press(login, "退出")
        self.assertEqual(program.wait_for_exit(scenarios.EXIT_TIMEOUT), 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the edition's executable")
    parser.add_argument("--standin", required=True, help="the sqlserver-standin executable")
    parser.add_argument("--source-dir", required=True, help="the project's folder (sample data, scripts)")
    args, unittest_args = parser.parse_known_args()
    missing = missing_tools()
    if missing:
        print("skipped: this machine lacks " + ", ".join(missing))
        return SKIPPED
    EndToEndTest.paths = (args.program, args.standin, args.source_dir)
    result = unittest.main(argv=[sys.argv[0], "-v"] + unittest_args, exit=False).result
    # A run without tests, or with a skipped one, proves nothing (as under Wine).
    return 0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
