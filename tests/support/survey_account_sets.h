#pragma once
// Three account sets added to the sample data for the survey's tests, so that together
// with the sample's each kind of row shows: 008 has only the month mismatch, 009 is listed
// with a year whose account database is gone, 010 holds an accounting date that is no date.
#include <string_view>

namespace famenu::testing {

inline constexpr std::string_view kSurveyAccountSets = R"(
USE QMSYSTEM
GO
INSERT INTO UA_ACCOUNT (cAcc_Id, cAcc_Name, cAcc_Path, iYear, iMonth, cAcc_Master) VALUES
    ('008', N'月份不符测试', N'D:\W7\Admin\ZT008', 2012, 1, N'demo'),
    ('009', N'已删除账套', N'D:\W7\Admin\ZT009', 2013, 1, N'demo'),
    ('010', N'日期无效测试', N'D:\W7\Admin\ZT010', 2014, 1, N'demo')
INSERT INTO UA_period (cAcc_Id, iYear, iId, dBegin, dEnd, bIsDelete) VALUES
    ('008', 2012, 1, '2012-01-01', '2012-01-31', 0),
    ('009', 2013, 1, '2013-01-01', '2013-01-31', 0),
    ('010', 2014, 1, '2014-01-01', '2014-01-31', 0)
INSERT INTO ua_account_sub (cAcc_Id, iYear, cSub_Id, bClosing, iModiPeri, dSubSysUsed) VALUES
    ('008', 2012, 'FA', 0, 5, '2012-01-01'),
    ('009', 2013, 'FA', 0, 3, '2013-01-01'),
    ('010', 2014, 'FA', 0, 3, '2014-01-01')
GO
CREATE DATABASE QMDATA_008_2012
GO
USE QMDATA_008_2012
GO
CREATE TABLE dbo.AccInformation (cSysID varchar(10) NOT NULL, cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL, cValue nvarchar(255) NULL)
CREATE TABLE dbo.GL_mend (iperiod tinyint NOT NULL, bflag_GL bit NOT NULL, bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2012-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2012-04-30'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'5'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'4')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1), (2, 1, 1, 1), (3, 1, 1, 1), (4, 1, 1, 1), (5, 0, 0, 0)
GO
CREATE DATABASE QMDATA_010_2014
GO
USE QMDATA_010_2014
GO
CREATE TABLE dbo.AccInformation (cSysID varchar(10) NOT NULL, cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL, cValue nvarchar(255) NULL)
CREATE TABLE dbo.GL_mend (iperiod tinyint NOT NULL, bflag_GL bit NOT NULL, bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2014-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2014-02-30'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'3'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'2')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES (1, 1, 1, 1), (2, 1, 1, 1)
GO
)";

}  // namespace famenu::testing
