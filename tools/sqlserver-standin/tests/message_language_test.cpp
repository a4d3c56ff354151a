// Messages worded as a Chinese installation words them: the stand-in's English texts of each
// number become the Chinese ones, with what they name carried over.
#include "tds/message_language.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

TEST(MessageLanguage, AChineseServerWordsTheBackupAndLogInMessagesInChinese)
{
    struct Case {
        ServerMessage message;
        const char* chinese;
    };
    // 4035 and 3014 as a Chinese server's query window shows them; the rest from its catalogue.
    const Case cases[] = {
        {{3211, 1, 0, "10 percent processed."}, "已处理百分之 10。"},
        {{4035, 1, 0, "Processed 40 pages for database 'QMSYSTEM', file 'QMSYSTEM' on file 1."},
         "已为数据库 'QMSYSTEM'，文件 'QMSYSTEM' (位于文件 1 上)处理了 40 页。"},
        {{3014, 1, 0,
          "BACKUP DATABASE successfully processed 28154 pages in 1.639 seconds (134.195 MB/sec)."},
         "BACKUP DATABASE 成功处理了 28154 页，花费 1.639 秒(134.195 MB/秒)。"},
        {{3201, 1, 16,
          "Cannot open backup device '/b/x.bak'. Operating system error 2(No such file or directory)."},
         "无法打开备份设备 '/b/x.bak'。出现操作系统错误 2(系统找不到指定的文件。)。"},
        {{3202, 1, 16, "Write on \"/b/x.bak\" failed: 28(No space left on device)."},
         "在 \"/b/x.bak\" 上写入失败: 28(磁盘空间不足。)。"},
        {{3013, 1, 16, "BACKUP DATABASE is terminating abnormally."}, "BACKUP DATABASE 正在异常终止。"},
        {{4208, 1, 16,
          "The media name 'a_1' does not match the name 'a_2' of the media on device '/b/a.bak'. The media was "
          "not written."},
         "介质名称 'a_1' 与设备 '/b/a.bak' 上的介质名称 'a_2' 不匹配。未写入介质。"},
        {{3241, 1, 16,
          "The media family on device '/b/x.bak' is incorrectly formed. SQL Server cannot process this media "
          "family."},
         "设备 '/b/x.bak' 上的介质簇的格式不正确。SQL Server 无法处理此介质簇。"},
        {{3262, 1, 0, "The backup set on file 1 is valid."}, "文件 1 上的备份集有效。"},
        {{18456, 1, 14, "Login failed for user 'SA'."}, "用户 'SA' 登录失败。"},
        {{5701, 2, 0, "Changed database context to 'QMSYSTEM'."}, "已将数据库上下文更改为 'QMSYSTEM'。"},
        // A text the catalogue has not for this number stays as it was sent.
        {{3211, 1, 0, "Write on \"x\" failed: 1(y)."}, "Write on \"x\" failed: 1(y)."},
        {{50000, 1, 16, "The stand-in failed: x"}, "The stand-in failed: x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordedIn(MessageLanguage::simplifiedChinese, c.message), c.chinese) << c.message.number;
        EXPECT_EQ(wordedIn(MessageLanguage::usEnglish, c.message), c.message.text) << c.message.number;
    }
}

}  // namespace
}  // namespace standin
