#!/usr/bin/env python3
"""The Windows program as an administrator gets it: unzipped from its package and run
under Wine (the native windows platform) on an X server of its own, driven with the
mouse and the keyboard, against the SQL Server stand-in through Wine's ODBC bridge to
FreeTDS. Window titles are read from X; what a window says inside cannot be read from
outside, so the statements on the wire and the databases are the evidence.
A machine without Wine or the desktop tools fails the test: it is never skipped."""
import argparse
import ntpath
import os
import sys
import tempfile
import unittest

from famenu_e2e import expected
from famenu_e2e.backup_proof import BackupProof, account_set_as_stored, paths_from_label
from famenu_e2e.editions import edition_of
from famenu_e2e.processes import Processes, wait_until
from famenu_e2e.session import CHINESE, SharedDesktop, sample_scripts
from famenu_e2e.standin import Standin
from famenu_e2e.wine import WineDesktop, WinePrefix, WineProgram, missing_tools, unzip_package
from famenu_e2e.wine_user import (BACKUP_GROWN_SIZE, BACKUP_SIZE, LOGIN_SIZE, MAIN_CHECK, MAIN_EXIT, MAIN_SIZE,
                                  MAIN_UNDO_BUTTON, MONTH_SET, MONTH_SIZE, SURVEY_READS, SURVEY_SIZE, WELCOME_EXIT,
                                  WELCOME_SIZE, WineUser)

EXIT_TIMEOUT = 30
SA_PASSWORD = "W7;wine}"

def pixels(twips_size):
    return tuple(round(t / 15) for t in twips_size)


class WineEndToEndTest(BackupProof, unittest.TestCase):
    package = source_dir = standin_path = None  # from the command line

    @classmethod
    def setUpClass(cls):
        cls.shared = SharedDesktop().__enter__()
        cls.addClassCleanup(cls.shared.close)
        cls.x = WineDesktop(cls.shared.desktop)
        folder = cls.shared.desktop.folder
        # Where an administrator might unzip it: a folder name with Chinese characters and a blank.
        cls.program_folder = unzip_package(cls.package, tempfile.mkdtemp(prefix="工具 解压-", dir=folder))
        cls.executable = os.path.join(cls.program_folder, os.path.basename(cls.program_folder) + ".exe")
        env = cls.shared.desktop.env
        cls.registered = WinePrefix(folder, env, cls.source_dir, edition_of(cls.program_folder))
        cls.unregistered = WinePrefix(folder, env, cls.source_dir, None)

    def setUp(self):
        self.processes = Processes()
        self.addCleanup(self.processes.close)
        self.folder = tempfile.mkdtemp(prefix="run-", dir=self.shared.desktop.folder)
        self.standin = Standin(self.processes, self.standin_path, sample_scripts(self.source_dir), SA_PASSWORD,
                               self.folder, language=CHINESE)
        self.addCleanup(self.standin.stop)  # before the processes go: its exit status counts
        self.user = WineUser(self.x, self.standin, SA_PASSWORD)

    def start(self, prefix):
        return WineProgram(self.processes, self.executable, self.shared.desktop.env, prefix, self.folder)

    def test_repair_from_the_welcome_window_to_exit(self):
        program = self.start(self.registered)
        self.assertEqual(self.x.window(expected.WELCOME_TITLE).size(), pixels(WELCOME_SIZE))
        login = self.user.type_server_and_password()
        self.assertEqual(login.size(), pixels(LOGIN_SIZE))
        main = self.user.log_in_to_2008(login)
        self.assertEqual(main.size(), pixels(MAIN_SIZE))

        main.click(MAIN_CHECK)
        self.user.answer_findings()
        wait_until(lambda: self.x.titles() == [expected.MAIN_TITLE], 10, "only the main window after the check")

        month = self.user.choose_month_3(main)
        self.assertEqual(month.size(), pixels(MONTH_SIZE))
        month.click(MONTH_SET)
        self.x.answer_message(expected.MONTH_QUESTION_TITLE)
        self.x.wait_gone(month)
        self.x.answer_message(expected.APP_TITLE)  # the repair question
        self.assertEqual(self.x.window(expected.BACKUP_TITLE).size(), pixels(BACKUP_SIZE))
        self.user.confirm_backup()
        self.x.answer_message(expected.APP_TITLE)  # the repair succeeded
        main.click(MAIN_EXIT)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)

        self.assertEqual(self.standin.requests(), expected.scenario_a_requests(expected.ZH_CN_WINDOWS_WRITTEN_DATE))
        self.assert_databases_repaired()
        self.assert_loaded_only_from_the_package_and_windows(program)

    def test_survey_from_the_toolbar_opens_a_set_needing_repair_which_is_then_repaired(self):
        program = self.start(self.registered)
        # Logged on to 2009, so that only opening the survey's first row can bring 2008 up.
        first_main = self.user.log_in_to_2009()
        before = len(self.standin.requests())
        reads = SURVEY_READS
        survey_size, main = self.user.survey_and_open_the_first_row(first_main, before + reads)
        self.assertEqual(survey_size, pixels(SURVEY_SIZE))
        survey_requests = self.standin.requests()[before:before + reads]
        for kind, text in survey_requests:
            self.assertEqual((kind, text.lstrip()[:7].upper()), ("sql", "SELECT "), text)

        main.click(MAIN_CHECK)
        self.user.answer_findings()
        month = self.user.choose_month_3(main)
        month.click(MONTH_SET)
        self.x.answer_message(expected.MONTH_QUESTION_TITLE)
        self.x.wait_gone(month)
        self.x.answer_message(expected.APP_TITLE)  # the repair question
        self.user.confirm_backup()
        self.x.answer_message(expected.APP_TITLE)  # the repair succeeded
        main.click(MAIN_EXIT)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)
        # Opened as the login window's OK opens it (the account database, the six reads), then
        # the check and the repair of that set and year.
        self.assertEqual(self.standin.requests()[before + reads:],
                         expected.scenario_a_requests(expected.ZH_CN_WINDOWS_WRITTEN_DATE)[len(expected.LOGIN_LISTS):])
        self.assert_databases_repaired()

    def test_backup_taken_by_the_button_restores_the_set_as_it_was(self):
        before = account_set_as_stored(self.standin)
        program = self.start(self.registered)
        main = self.user.log_in_to_2008()
        month = self.user.choose_month_3(main)
        month.click(MONTH_SET)
        self.x.answer_message(expected.MONTH_QUESTION_TITLE)
        self.x.wait_gone(month)
        self.x.answer_message(expected.APP_TITLE)  # the repair question
        (width, _), files = self.user.back_up_on_server()
        self.assertEqual(width, pixels(BACKUP_GROWN_SIZE)[0])
        self.x.answer_message(expected.APP_TITLE)  # the repair succeeded
        main.click(MAIN_EXIT)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)
        self.assert_databases_repaired()

        # The paths as the window showed them: a plain client restores both files.
        requests = self.standin.requests()
        system_path, account_path = paths_from_label(files)
        self.assert_backup_sent_before_the_repair(requests, system_path, account_path)
        self.assert_restores_the_set_as_it_was(self.standin, system_path, account_path, before)

    def repair_2008(self, main, steps_down=1):
        """修复 on the main window with the month steps_down below the one shown, confirmed throughout."""
        month = self.user.choose_month_3(main, steps_down)
        month.click(MONTH_SET)
        self.x.answer_message(expected.MONTH_QUESTION_TITLE)
        self.x.wait_gone(month)
        self.x.answer_message(expected.APP_TITLE)  # the repair question
        self.user.confirm_backup()
        self.x.answer_message(expected.APP_TITLE)  # the repair succeeded

    def test_wrong_month_is_undone_to_the_exact_prior_state_and_the_right_one_repairs_clean(self):
        before = account_set_as_stored(self.standin)
        program = self.start(self.registered)
        main = self.user.log_in_to_2008()
        self.repair_2008(main)
        self.assert_databases_repaired()
        after_repair = len(self.standin.requests())

        main.click(MAIN_UNDO_BUTTON)
        question = self.x.window(expected.APP_TITLE)
        self.assertEqual(len(self.standin.requests()), after_repair, "nothing is sent before 是")
        question.keys("y")  # 是(&Y): Enter would take the default, 否
        self.x.wait_gone(question)
        self.x.answer_message(expected.APP_TITLE)  # undone
        main.click(MAIN_EXIT)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)
        self.assertEqual(self.standin.requests()[after_repair:after_repair + 2],
                         [("tm", "begin"), ("sql", expected.RECORD_READ + "\n" + expected.MONTH_ROWS_READ)])
        self.assertEqual(account_set_as_stored(self.standin), before, "read back by a plain client")

        program = self.start(self.registered)
        main = self.user.log_in_to_2008()
        self.repair_2008(main, steps_down=3)
        main.click(MAIN_EXIT)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)
        # The relations the check expects, for month 5.
        self.assertEqual(self.standin.query("select iModiPeri from QMSYSTEM..ua_account_sub "
                                            "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"), [["6"]])
        self.assertEqual(
            self.standin.query("select cName, cValue from AccInformation where cSysID='fa' order by cName",
                               "QMDATA_001_2008"),
            [["dStartDate", "2008-01-01"], ["dWritableDate", "2008/6/15"], ["iLastPeriod", "6"],
             ["iLastSendDeprPeriod", "5"]])
        self.assertEqual(self.standin.query("select iperiod, bflag_FA from GL_mend order by iperiod",
                                            "QMDATA_001_2008"),
                         [[str(p), "1" if p <= 5 else "0"] for p in range(1, 13)])

    def assert_databases_repaired(self):
        self.assertEqual(self.standin.query("select iModiPeri from QMSYSTEM..ua_account_sub "
                                            "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"), [["4"]])
        self.assertEqual(
            self.standin.query("select cName, cValue from AccInformation where cSysID='fa' order by cName",
                               "QMDATA_001_2008"),
            [["dStartDate", "2008-01-01"], ["dWritableDate", expected.ZH_CN_WINDOWS_WRITTEN_DATE],
             ["iLastPeriod", "4"], ["iLastSendDeprPeriod", "3"]])
        self.assertEqual(self.standin.query("select iperiod, bflag_FA from GL_mend order by iperiod",
                                            "QMDATA_001_2008"),
                         [[str(p), "1" if p <= 3 else "0"] for p in range(1, 13)])
        self.assertEqual(self.standin.query("select sModelID from fa_VtsObject where iMonth=3 order by sModelID",
                                            "QMDATA_001_2008"), [["1"], ["2"], ["3"]])

    def program_folder_seen_by_windows(self):
        """The unzipped folder as Wine names it: on its drive Z:, the Unix root."""
        return "Z:" + self.program_folder.replace("/", "\\") + "\\"

    def assert_loaded_only_from_the_package_and_windows(self, program):
        """Every DLL of the program's own came from the unzipped folder; the rest are Windows' own."""
        loaded = program.loaded_dlls()
        native = [path for path, kind in loaded if kind == "native"]
        self.assertTrue(any(ntpath.basename(p).lower() == "qt5widgets.dll" for p in native), loaded)
        package = self.program_folder_seen_by_windows().lower()
        for path, kind in loaded:
            if kind == "native":
                self.assertTrue(path.lower().startswith(package), f"{path} is not from the package")
            else:
                self.assertTrue(path.lower().startswith("c:\\windows\\"), f"{path} ({kind})")
        for plugin in ("platforms\\qwindows.dll", "styles\\qwindowsvistastyle.dll"):
            self.assertIn(package + plugin, [p.lower() for p in native])

    def test_edition_not_installed_ends_the_program_after_the_message(self):
        program = self.start(self.unregistered)
        self.user.leave_welcome()
        self.x.answer_message(expected.VERSION_TITLE)
        self.assertEqual(program.wait_for_exit(EXIT_TIMEOUT), 0)
        self.assertEqual(self.x.titles(), [])
        self.assertEqual(self.standin.requests(), [])

    def test_second_start_is_refused_while_the_first_goes_on(self):
        first = self.start(self.registered)
        welcome = self.x.window(expected.WELCOME_TITLE)
        second = self.start(self.registered)
        refusal = self.x.window(expected.APP_TITLE)
        self.assertEqual(sorted(self.x.titles()), sorted([expected.WELCOME_TITLE, expected.APP_TITLE]),
                         "the second start shows nothing but its message")
        refusal.keys("Return")
        self.assertEqual(second.wait_for_exit(EXIT_TIMEOUT), 0)

        self.assertTrue(first.running())
        self.assertEqual(self.x.titles(), [expected.WELCOME_TITLE], "the first goes on untouched")
        welcome.click(WELCOME_EXIT)
        self.assertEqual(first.wait_for_exit(EXIT_TIMEOUT), 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--package", required=True, help="the edition's zip from scripts/package-windows.sh")
    parser.add_argument("--standin", required=True, help="the sqlserver-standin executable (Linux)")
    parser.add_argument("--source-dir", required=True, help="the project's folder (sample data, scripts)")
    args, unittest_args = parser.parse_known_args()
    missing = missing_tools()
    if missing:
        print("failed: this machine lacks " + ", ".join(missing))
        return 1
    WineEndToEndTest.package = os.path.abspath(args.package)
    WineEndToEndTest.standin_path = os.path.abspath(args.standin)
    WineEndToEndTest.source_dir = os.path.abspath(args.source_dir)
    result = unittest.main(argv=[sys.argv[0], "-v"] + unittest_args, exit=False).result
    if not result.testsRun:
        print("failed: no test ran")
    # A run without tests, or with a skipped one, proves nothing.
    return 0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1


if __name__ == "__main__":
    sys.exit(main())
