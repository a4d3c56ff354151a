"""The steps a user takes in the Windows program's windows under Wine, each finished
only once the program has visibly reacted to it (a window came or went, or the
stand-in received what the step sends)."""
from . import expected
from .processes import wait_until
from .wine import TWIPS_PER_PIXEL

# The controls the user reaches, as the windows lay them out (twips, client area).
WELCOME_SIZE, WELCOME_NEXT, WELCOME_EXIT = (8700, 6030), (6120, 5490, 1095, 375), (7560, 5490, 1095, 375)
LOGIN_SIZE, LOGIN_SERVER, LOGIN_YEAR, LOGIN_OK = \
    (8100, 5160), (3180, 1365, 2685, 330), (3180, 2940, 2685, 300), (3000, 3750, 975, 375)
MAIN_SIZE, MAIN_CHECK, MAIN_REPAIR, MAIN_EXIT = \
    (7185, 4815), (3810, 4290, 915, 375), (5010, 4290, 915, 375), (6210, 4290, 915, 375)
MONTH_SIZE, MONTH_LIST, MONTH_SET = (5145, 2670), (2940, 1680, 1545, 300), (3090, 2160, 855, 375)
BACKUP_SIZE, BACKUP_CHECK, BACKUP_OK = (6030, 2820), (2880, 1860, 2085, 285), (3330, 2370, 1215, 375)
# 立即备份…, and the window's size once it shows the progress or the files below the buttons.
BACKUP_NOW, BACKUP_GROWN_SIZE = (120, 2370, 1455, 375), (6030, 3780)
BACKUP_FILES = (120, 2880, 5790, 840)
BACKUP_TIMEOUT = 120
# The main window's fifth toolbar button, 全部检测, after the four two-character ones (its place
# as drawn under Wine), and the survey window's first row, below the table's header.
MAIN_SURVEY_BUTTON = (2760, 0, 780, 570)
# The sixth, 撤销修复, as wide as 全部检测 (four characters too) and right after it.
MAIN_UNDO_BUTTON = (3540, 0, 780, 570)
SURVEY_SIZE, SURVEY_FIRST_ROW, SURVEY_CLOSE = (12000, 7200), (240, 450, 1500, 150), (10560, 6480, 1095, 375)
SURVEY_READS = 1 + 7 + 3 * 7  # of the sample data: the account list, each set's years, three reads a year


class WineUser:
    def __init__(self, x, standin, sa_password):
        self.x, self.standin, self.sa_password = x, standin, sa_password

    def leave_welcome(self):
        welcome = self.x.window(expected.WELCOME_TITLE)
        welcome.click(WELCOME_NEXT)
        return welcome

    def type_server_and_password(self):
        """The login window once the account list's first focus has read both lists."""
        earlier = len(self.standin.requests())  # of a plain client reading the databases first
        welcome = self.leave_welcome()
        login = self.x.window(expected.LOGIN_TITLE)
        self.x.wait_gone(welcome)
        login.click(LOGIN_SERVER)
        login.keys("ctrl+a")
        login.type_text(self.standin.server_text)
        login.keys("Tab")
        login.type_text(self.sa_password)
        login.keys("Tab")
        wait_until(lambda: [sql for _, sql in self.standin.requests()[earlier:]] == expected.LOGIN_LISTS, 30,
                   "the login lists to be read")
        return login

    def log_in_to_2008(self, login=None):
        """From the welcome window, or from a login window whose lists are read, to the main window."""
        login = login or self.type_server_and_password()
        login.click(LOGIN_YEAR)  # the list opens on the latest year, 2009; one up is 2008
        login.keys("Up", "Return")
        return self.confirm_log_in(login)

    def log_in_to_2009(self):
        """From the welcome window to the main window of the year the list preselects, the latest."""
        return self.confirm_log_in(self.type_server_and_password())

    def confirm_log_in(self, login):
        """OK on a login window whose choice is made; the main window that follows."""
        login.click(LOGIN_OK)
        main = self.x.window(expected.MAIN_TITLE)
        self.x.wait_gone(login)
        return main

    def answer_findings(self):
        """The sample account set has two findings: one message each."""
        for _ in range(2):
            self.x.answer_message(expected.APP_TITLE)

    def choose_month_3(self, main, steps_down=1):
        """修复 up to the month window, 3 chosen and set; the month window. steps_down: how far
        below the month shown (2) the month chosen instead lies."""
        main.click(MAIN_REPAIR)
        self.answer_findings()
        month = self.x.window(expected.MONTH_TITLE)
        month.click(MONTH_LIST)  # the list opens on the month shown (2); one down is 3
        month.keys(*(["Down"] * steps_down), "Return")
        return month

    def survey_and_open_the_first_row(self, main, requests):
        """全部检测 on the main window; once the survey has sent all its reads, its first row (a set
        needing repair comes first) opened with a double-click. The survey window's size, and
        the main window in its place."""
        main.click(MAIN_SURVEY_BUTTON)
        survey = self.x.window(expected.SURVEY_TITLE)
        size = survey.size()
        wait_until(lambda: len(self.standin.requests()) >= requests, 60, "the survey's reads")
        survey.double_click(SURVEY_FIRST_ROW)
        self.x.wait_gone(survey)
        self.x.wait_gone(main)
        return size, self.x.window(expected.MAIN_TITLE)

    def back_up_on_server(self, when_done=None):
        """立即备份… in the backup window; once the backup is done, when_done (if given) sees the
        window and 确定 closes it. The window's size once done and the text of its label naming
        the files. The box is never ticked here by hand: 确定 closing the window shows that the
        backup ticked it."""
        backup = self.x.window(expected.BACKUP_TITLE)
        backup.click(BACKUP_NOW)
        history = "SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset"
        wait_until(lambda: sum(text.startswith(history) for _, text in self.standin.requests()) == 2,
                   BACKUP_TIMEOUT, "the backup's reads of the server's history")
        # The label naming both files (long server paths, wrapped) makes the window taller
        # than it is while the backup runs.
        running_height = BACKUP_GROWN_SIZE[1] / TWIPS_PER_PIXEL
        size = wait_until(lambda: (shown := backup.size())[1] > running_height and shown, 30,
                          "the backup window to show the files")
        if when_done:
            when_done(backup)
        files = backup.copy_text(BACKUP_FILES)  # after when_done: its pictures show no selection
        backup.click(BACKUP_OK)
        self.x.wait_gone(backup)
        return size, files

    def confirm_backup(self):
        backup = self.x.window(expected.BACKUP_TITLE)
        backup.click(BACKUP_CHECK)
        backup.click(BACKUP_OK)
        self.x.wait_gone(backup)
        return backup
