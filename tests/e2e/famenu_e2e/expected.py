"""What the program shows and sends for the sample data (sample-data/*.sql), in the
words of the lower layer's tests (tests/db, tests/period, tests/repair)."""
import os
import re

APP_TITLE = "固定资产菜单修复工具"
WELCOME_TITLE = "ZorvikERP－" + APP_TITLE
LOGIN_TITLE = "登陆"
MAIN_TITLE = "固定资产菜单恢复工具"
SURVEY_TITLE = APP_TITLE + "－全部检测"
MONTH_TITLE = "设置已结账月份"
MONTH_QUESTION_TITLE = "结账月份选择"
BACKUP_TITLE = "备份提示"
VERSION_TITLE = "版本提示"
SECOND_INSTANCE = "已经有一个实例正在执行！"

MONTH_MISMATCH = "最新可修改月份与最新会计日期所属月份不同，请修复！"
CLOSED_MONTH_GAP = "最新可修改月份-最新已结账月份<>1，请修复！"
NO_FINDING = "该账套固定资产日期信息没有错误，不用修复！"
REPAIR_QUESTION = "您确定要进行固定资产菜单修复吗？"
REPAIR_SUCCEEDED = "固定资产菜单修复已成功，请重新登陆W7！"
UNDO_SUCCEEDED = "固定资产菜单修复已撤销，请重新登陆W7！"
BACKUP_CHECK = "已确认做好数据备份"
BACKUP_NOW = "立即备份…"
BACKUP_FILES = "备份文件（服务器上的完整路径）："


def month_question(month):
    return f"您确定最新已结账月份是：{month}月吗？"


def not_installed(edition_name):
    return f"该机器上没有正确安装【{edition_name}】，请确认！"


ACCOUNT_ENTRIES = ["[001]演示科技有限公司", "[002]华东贸易集团", "[003]北方制造股份", "[004]南方物流有限公司",
                   "[005]西部能源公司", "[006]中原农业合作社", "[007]空帐套测试"]

# The main window's six boxes in the order the window lists them: start date, latest
# accounting date, latest closed month, latest modifiable month, last depreciation
# period, latest accounting period.
SHOWN_BEFORE_REPAIR = ["2008-01-01", "2008-03-15", "2", "4", "2", "4"]
SHOWN_AFTER_REPAIR = ["2008-01-01", "2008-4-15", "3", "4", "3", "4"]

LOGIN_LISTS = [
    "SELECT '[' + CACC_ID + ']'+CACC_NAME FROM QMSYSTEM..UA_ACCOUNT ORDER BY CACC_ID",
    " SELECT  distinct iYear FROM    QMSystem..UA_period where   cAcc_ID='001' order by iYear",
]
USE_ACCOUNT_DATABASE = "USE [QMDATA_001_2008]"
SIX_READS = [
    "select iModiPeri from qmsystem..ua_account_sub where cacc_id=001 and iyear=2008 and csub_id='FA'",
    "SELECT MAX(iperiod) AS flagFa FROM GL_mend WHERE (bflag_FA = 1)",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='dStartDate'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='dWritableDate'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
    "SELECT cName, cCaption, cValue From AccInformation WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
]
# Statement 2 writes the date in the user's short date form: year first on Linux,
# "2008/4/15" for a Chinese Windows user.
LINUX_WRITTEN_DATE = "2008-4-15"
ZH_CN_WINDOWS_WRITTEN_DATE = "2008/4/15"


LARGEST_MONTH = "select max(imonth) as mMonth from dbo.fa_VtsObject"


def repair_with_month_3(written_date=LINUX_WRITTEN_DATE):
    return [
        "update QMSYSTEM..ua_account_sub set iModiPeri=4where cacc_id=001 and iyear=2008and csub_id='FA'",
        f"update AccInformation set cValue='{written_date}' WHERE (cSysID = 'fa') AND cName='dWritableDate'",
        "update AccInformation set cValue=4 WHERE (cSysID = 'fa') AND cName='iLastPeriod'",
        "update AccInformation set cValue=3 WHERE (cSysID = 'fa') AND cName='iLastSendDeprPeriod'",
        "update GL_mEnd set bflag_FA=1 WHERE iperiod<=3",
        "update GL_mEnd set bflag_FA=0 WHERE iperiod>3",
        LARGEST_MONTH,
        "insert into fa_vtsobject(imonth,smodelid) select 3,sid from fa_models where sid<>0 ",
    ]


REPAIR_WITH_MONTH_3 = repair_with_month_3()

# What the repair reads in its transaction before statement 1, for its undo; the repair adds the
# ids statement 8 would add, the undo the rows it added.
RECORD_READ = (
    "select iModiPeri from QMSYSTEM..ua_account_sub with (updlock) where cacc_id=001 and iyear=2008 "
    "and csub_id='FA'\n"
    "select cName, cValue from AccInformation with (updlock) where cSysID='fa' and (cName='dWritableDate' "
    "or cName='iLastPeriod' or cName='iLastSendDeprPeriod') order by cName\n"
    "select iperiod, bflag_FA from GL_mEnd with (updlock) order by iperiod")
ADDED_MODELS_READ = "select sid from fa_models with (updlock, holdlock) where sid<>0 order by sid"
MONTH_ROWS_READ = "select sModelID from fa_VtsObject with (updlock, holdlock) where imonth=3 order by sModelID"


def scenario_a_requests(written_date=LINUX_WRITTEN_DATE):
    """Every request of the repair session, in order. Nothing goes out before the repair
    question's Yes: the question lists the top-up with its condition instead of reading the
    month table. The repair runs in one transaction, reads there first what it changes, and
    reads the month table there; the driver's
    rollback after the commit is how FreeTDS switches autocommit back on and finds nothing
    left to undo."""
    return ([("sql", s) for s in LOGIN_LISTS + [USE_ACCOUNT_DATABASE] + SIX_READS] +
            [("tm", "begin"), ("sql", RECORD_READ + "\n" + ADDED_MODELS_READ)] +
            [("sql", s) for s in repair_with_month_3(written_date)] +
            [("tm", "commit"), ("tm", "rollback")])


def server_backup_patterns(system_path, account_path):
    """The backup's statements before the repair's, as regular expressions: the server's time,
    both backups, both paths from the history, the files at those paths verified, the set names
    alike."""
    system_file, account_file = os.path.basename(system_path), os.path.basename(account_path)
    backup = (r"BACKUP DATABASE \[{0}\] TO DISK = N'{1}' WITH COPY_ONLY, CHECKSUM, NOFORMAT, INIT, "
              r"MEDIANAME = N'(\w+)', NAME = N'\1', STATS = 10")
    verify = r"RESTORE VERIFYONLY FROM DISK = N'{0}' WITH CHECKSUM, STATS = 10"
    history = (r"SELECT TOP 1 f.physical_device_name FROM msdb.dbo.backupset s JOIN msdb.dbo.backupmediafamily f "
               r"ON f.media_set_id = s.media_set_id WHERE s.database_name = N'{0}' AND s.name = N'\w+' "
               r"ORDER BY s.backup_finish_date DESC")
    return [r"SELECT GETDATE\(\) AS now",
            backup.format("QMSYSTEM", system_file), backup.format("QMDATA_001_2008", account_file),
            history.format("QMSYSTEM"), history.format("QMDATA_001_2008"),
            verify.format(re.escape(system_path)), verify.format(re.escape(account_path))]
