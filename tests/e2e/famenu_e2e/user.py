"""The steps a user takes in the program's windows, each finished only once the
program has visibly reacted to it."""
from . import expected
from .processes import wait_until


class User:
    def __init__(self, screen):
        self.screen = screen

    def press(self, window, caption):
        """Clicks the window's own button (not the toolbar's) with this caption."""
        buttons = [c for c in window.children() if c.role == "push button" and c.name == caption]
        if len(buttons) != 1:
            raise LookupError(f"{len(buttons)} buttons {caption!r} in {window.name!r}")
        self.screen.click(buttons[0])

    def leave_welcome(self):
        welcome = self.screen.window(expected.WELCOME_TITLE)
        self.press(welcome, "下一步")
        return welcome

    def type_server_and_password(self, server, password):
        """Types both boxes and tabs into the account list, whose first focus connects."""
        login = self.screen.window(expected.LOGIN_TITLE)
        self.screen.click(login.find("text"))  # the server box
        self.screen.keys(login, "ctrl+a")
        self.screen.type_text(login, server)
        server_box = login.find("text")
        wait_until(lambda: server_box.text == server, self.screen.timeout, f"the server box to show {server!r}")
        self.screen.keys(login, "Tab")
        self.screen.type_text(login, password)  # the box shows nothing a reader could check
        self.screen.keys(login, "Tab")
        return login

    def lists(self, login):
        """The account list and the year list."""
        account, year = login.find_all("combo box")
        return account, year

    def wait_for_lists(self, login):
        account, year = self.lists(login)
        wait_until(lambda: account.combo_entries() and year.combo_entries() and year.name, self.screen.timeout,
                   "the account and year lists to fill")
        return account, year

    def choose_entry(self, window, combo, entry):
        """Moves the focused drop-down list to entry with the arrow keys, as a user does."""
        wait_until(lambda: combo.has_state("FOCUSED"), self.screen.timeout, f"focus on the list showing {combo.name!r}")
        entries = combo.combo_entries()
        steps = entries.index(entry) - entries.index(combo.name)
        if steps:
            self.screen.keys(window, *(["Down"] * steps if steps > 0 else ["Up"] * -steps))
        wait_until(lambda: combo.name == entry, self.screen.timeout, f"the list to show {entry!r}")

    def choose_year(self, login, year):
        _, year_list = self.lists(login)
        # From the account list the tab order runs OK, exit, then the year list.
        self.screen.keys(login, "Tab", "Tab", "Tab")
        self.choose_entry(login, year_list, year)

    def open_main_window(self, login):
        self.press(login, "确定")
        main = self.screen.window(expected.MAIN_TITLE)
        self.screen.wait_gone(login)
        return main

    def log_in(self, server, password, year):
        """Welcome window to main window; the login lists as they were filled."""
        self.leave_welcome()
        login = self.type_server_and_password(server, password)
        account, year_list = self.wait_for_lists(login)
        filled = (account.combo_entries(), year_list.combo_entries(), year_list.name)
        self.choose_year(login, year)
        return self.open_main_window(login), filled

    @staticmethod
    def shown_values(main):
        return [box.text for box in main.find_all("text")]

    def answer(self, button, title=None):
        """Reads the next message box (of this title), answers it with the button whose
        caption starts with button; the message as read."""
        message = self.screen.message(title)
        self.screen.answer(message, button)
        return message

    def choose_month(self, month):
        window = self.screen.window(expected.MONTH_TITLE)
        combo = window.find("combo box")
        shown_first = combo.name
        self.choose_entry(window, combo, month)
        self.press(window, "确定")
        return window, shown_first

    def open_survey(self, main):
        """The toolbar's button after the four specified ones."""
        self.screen.click(main.find("push button", "全部检测"))
        return self.screen.window(expected.SURVEY_TITLE)

    def wait_for_survey(self, survey):
        """Waits until the summary line says the survey is done; the line."""
        summary = wait_until(lambda: next((label for label in survey.find_all("label")
                                           if label.name.startswith("共检测")), None),
                             self.screen.timeout, "the survey to finish")
        return summary.name

    @staticmethod
    def survey_cells(survey):
        return survey.find("table").find_all("table cell")

    def survey_rows(self, survey):
        """The table's rows, top to bottom, each a list of its cells' texts."""
        columns = len(survey.find("table").find_all("table column header"))
        cells = [cell.name for cell in self.survey_cells(survey)]
        return [cells[i:i + columns] for i in range(0, len(cells), columns)]

    def confirm_backup(self):
        window = self.screen.window(expected.BACKUP_TITLE)
        check = window.find("check box", expected.BACKUP_CHECK)
        self.screen.click(check)
        wait_until(lambda: check.has_state("CHECKED"), self.screen.timeout, "the backup box to be ticked")
        ok = window.find("push button", "确定")
        wait_until(lambda: ok.has_state("ENABLED"), self.screen.timeout, "确定 to be enabled")
        self.screen.click(ok)
        self.screen.wait_gone(window)
        return window

    def back_up_on_server(self, when_done=None):
        """立即备份… in the backup window, then 确定 once the backup has ticked the box (and
        when_done has seen the window); the label that names the two files, as shown."""
        window = self.screen.window(expected.BACKUP_TITLE)
        self.press(window, expected.BACKUP_NOW)
        check = window.find("check box", expected.BACKUP_CHECK)
        wait_until(lambda: check.has_state("CHECKED"), self.screen.timeout, "the backup to tick the box")
        files = next(label.name for label in window.find_all("label") if label.name.startswith(expected.BACKUP_FILES))
        if when_done:
            when_done(window)
        self.press(window, "确定")
        self.screen.wait_gone(window)
        return files
