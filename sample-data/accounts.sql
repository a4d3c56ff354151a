-- The account databases QMDATA_<account>_<year>, one per fiscal year of each account
-- set in qmsystem.sql (007 has no year and so no database). Each holds the fixed-asset
-- period values the tool checks and repairs. Run it after qmsystem.sql.
USE master
GO

-- 001 演示科技有限公司, 2008
IF DB_ID('QMDATA_001_2008') IS NOT NULL DROP DATABASE QMDATA_001_2008
GO
CREATE DATABASE QMDATA_001_2008
GO
USE QMDATA_001_2008
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2008-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2008-03-15'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'4'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'2'),
    ('GL', 'dStartDate', N'总账启用日期', N'2008-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2008-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2008-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 0, 1),
    (4, 0, 0, 1),
    (5, 0, 0, 1),
    (6, 0, 0, 1),
    (7, 0, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3)
GO

-- 001 演示科技有限公司, 2009
IF DB_ID('QMDATA_001_2009') IS NOT NULL DROP DATABASE QMDATA_001_2009
GO
CREATE DATABASE QMDATA_001_2009
GO
USE QMDATA_001_2009
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2009-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2009-05-10'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'5'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'4'),
    ('GL', 'dStartDate', N'总账启用日期', N'2009-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2009-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2009-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 1, 1),
    (4, 1, 1, 1),
    (5, 0, 0, 1),
    (6, 0, 0, 1),
    (7, 0, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3),
    (3, 1),
    (3, 2),
    (3, 3),
    (4, 1),
    (4, 2),
    (4, 3)
GO

-- 002 华东贸易集团, 2009
IF DB_ID('QMDATA_002_2009') IS NOT NULL DROP DATABASE QMDATA_002_2009
GO
CREATE DATABASE QMDATA_002_2009
GO
USE QMDATA_002_2009
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2009-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2009-06-20'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'7'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'5'),
    ('GL', 'dStartDate', N'总账启用日期', N'2009-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2009-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2009-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 1, 1),
    (4, 1, 1, 1),
    (5, 1, 1, 1),
    (6, 0, 0, 1),
    (7, 0, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3),
    (3, 1),
    (3, 2),
    (3, 3),
    (4, 1),
    (4, 2),
    (4, 3),
    (5, 1),
    (5, 2),
    (5, 3)
GO

-- 003 北方制造股份, 2010
IF DB_ID('QMDATA_003_2010') IS NOT NULL DROP DATABASE QMDATA_003_2010
GO
CREATE DATABASE QMDATA_003_2010
GO
USE QMDATA_003_2010
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2010-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2010-08-31'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'9'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'5'),
    ('GL', 'dStartDate', N'总账启用日期', N'2010-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2010-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2010-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 1, 1),
    (4, 1, 1, 1),
    (5, 1, 1, 1),
    (6, 1, 0, 1),
    (7, 1, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3),
    (3, 1),
    (3, 2),
    (3, 3),
    (4, 1),
    (4, 2),
    (4, 3),
    (5, 1),
    (5, 2),
    (5, 3),
    (6, 1),
    (6, 2),
    (6, 3),
    (7, 1),
    (7, 2),
    (7, 3)
GO

-- 004 南方物流有限公司, 2009
IF DB_ID('QMDATA_004_2009') IS NOT NULL DROP DATABASE QMDATA_004_2009
GO
CREATE DATABASE QMDATA_004_2009
GO
USE QMDATA_004_2009
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2009-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2009-09-05'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'9'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'6'),
    ('GL', 'dStartDate', N'总账启用日期', N'2009-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2009-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2009-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 1, 1),
    (4, 1, 1, 1),
    (5, 1, 1, 1),
    (6, 1, 1, 1),
    (7, 1, 0, 1),
    (8, 1, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3),
    (3, 1),
    (3, 2),
    (3, 3),
    (4, 1),
    (4, 2),
    (4, 3),
    (5, 1),
    (5, 2),
    (5, 3),
    (6, 1),
    (6, 2),
    (6, 3),
    (7, 1),
    (7, 2),
    (7, 3),
    (8, 1),
    (8, 2),
    (8, 3)
GO

-- 005 西部能源公司, 2010
IF DB_ID('QMDATA_005_2010') IS NOT NULL DROP DATABASE QMDATA_005_2010
GO
CREATE DATABASE QMDATA_005_2010
GO
USE QMDATA_005_2010
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2010-01-01'),
    ('FA', 'iLastPeriod', N'最新会计期间', N''),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'2'),
    ('GL', 'dStartDate', N'总账启用日期', N'2010-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2010-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2010-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 0, 0, 1),
    (4, 0, 0, 1),
    (5, 0, 0, 1),
    (6, 0, 0, 1),
    (7, 0, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3)
GO

-- 006 中原农业合作社, 2011
IF DB_ID('QMDATA_006_2011') IS NOT NULL DROP DATABASE QMDATA_006_2011
GO
CREATE DATABASE QMDATA_006_2011
GO
USE QMDATA_006_2011
GO
CREATE TABLE dbo.AccInformation (
    cSysID varchar(10) NOT NULL,
    cName varchar(50) NOT NULL,
    cCaption nvarchar(100) NULL,
    cValue nvarchar(255) NULL
)
CREATE TABLE dbo.GL_mend (
    iperiod tinyint NOT NULL,
    bflag_GL bit NOT NULL,
    bflag_FA bit NOT NULL,
    bflag_AR bit NOT NULL
)
CREATE TABLE dbo.fa_VtsObject (
    iMonth int NOT NULL,
    sModelID int NOT NULL
)
CREATE TABLE dbo.fa_models (
    sID int NOT NULL,
    sName nvarchar(40) NULL
)
GO
INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES
    ('FA', 'dStartDate', N'开始使用日期', N'2011-01-01'),
    ('FA', 'dWritableDate', N'最新会计日期', N'2011-06-18'),
    ('FA', 'iLastPeriod', N'最新会计期间', N'6'),
    ('FA', 'iLastSendDeprPeriod', N'最后计提折旧期间', N'4'),
    ('GL', 'dStartDate', N'总账启用日期', N'2011-01-01'),
    ('GL', 'dWritableDate', N'总账最新会计日期', N'2011-11-30'),
    ('GL', 'iLastPeriod', N'总账最新会计期间', N'11'),
    ('AR', 'dStartDate', N'应收启用日期', N'2011-01-01')
INSERT INTO GL_mend (iperiod, bflag_GL, bflag_FA, bflag_AR) VALUES
    (1, 1, 1, 1),
    (2, 1, 1, 1),
    (3, 1, 1, 1),
    (4, 1, 1, 1),
    (5, 1, 0, 1),
    (6, 0, 0, 1),
    (7, 0, 0, 1),
    (8, 0, 0, 1),
    (9, 0, 0, 1),
    (10, 0, 0, 1),
    (11, 0, 0, 1),
    (12, 0, 0, 1)
-- sID 0 stands for all models; the month table never holds it.
INSERT INTO fa_models (sID, sName) VALUES
    (0, N'全部类别'),
    (1, N'房屋及建筑物'),
    (2, N'机器设备'),
    (3, N'运输工具')
INSERT INTO fa_VtsObject (iMonth, sModelID) VALUES
    (1, 1),
    (1, 2),
    (1, 3),
    (2, 1),
    (2, 2),
    (2, 3)
GO
