"""The proof that the backup the program took with 立即备份… undoes the repair of account set
001, 2008: the backup whole on the wire before the repair's first statement, and the set
as it was once a plain client of the server has restored both files."""
import os

from . import expected

ACCOUNT_DATABASE = "QMDATA_001_2008"
# The server's time, two backups, two paths from the history, two verifications of those paths.
BACKUP_REQUESTS = 7


def account_set_as_stored(standin):
    """The six values and the month tables of account set 001, 2008 as the databases hold them."""
    return [
        standin.query("select iModiPeri from QMSYSTEM..ua_account_sub "
                      "where cAcc_Id='001' and iYear=2008 and cSub_Id='FA'"),
        standin.query("select cName, cValue from AccInformation where cSysID='fa' order by cName", ACCOUNT_DATABASE),
        standin.query("select iperiod, bflag_FA from GL_mend order by iperiod", ACCOUNT_DATABASE),
        standin.query("select iMonth, sModelID from fa_VtsObject order by iMonth, sModelID", ACCOUNT_DATABASE),
    ]


def backup_requests(requests):
    """The requests of the backup: those right before the repair's transaction."""
    begin = requests.index(("tm", "begin"))
    return requests[begin - BACKUP_REQUESTS:begin]


def paths_from_label(text):
    """The two full paths as the window's label names them: a heading, then QMSYSTEM：… and
    QMDATA_001_2008：…."""
    lines = text.splitlines()
    names = [line.split("：")[0] for line in lines[1:]]
    if names != ["QMSYSTEM", ACCOUNT_DATABASE]:
        raise AssertionError(f"the label names {names}: {text!r}")
    return [line.split("：", 1)[1] for line in lines[1:]]


class BackupProof:
    """Assertions for a unittest.TestCase whose program took the backup and then repaired."""

    def assert_backup_sent_before_the_repair(self, requests, system_path, account_path):
        begin = requests.index(("tm", "begin"))
        patterns = expected.server_backup_patterns(system_path, account_path)
        sent = backup_requests(requests)
        self.assertEqual(len(sent), len(patterns))
        for (kind, text), pattern in zip(sent, patterns):
            self.assertEqual(kind, "sql")
            self.assertRegex(text, "^" + pattern + "$")
        self.assertEqual(requests[begin - BACKUP_REQUESTS - 1], ("sql", expected.SIX_READS[-1]),
                         "the backup follows the main window's reads: the repair question reads nothing")

    def assert_restores_the_set_as_it_was(self, standin, system_path, account_path, before):
        """Both files restored by a plain client bring back exactly what was stored before."""
        for path in (system_path, account_path):
            self.assertTrue(os.path.isabs(path) and os.path.isfile(path), path)
        for database, path in (("QMSYSTEM", system_path), (ACCOUNT_DATABASE, account_path)):
            standin.query(f"RESTORE DATABASE [{database}] FROM DISK = N'{path}' WITH REPLACE")
        self.assertEqual(account_set_as_stored(standin), before)
