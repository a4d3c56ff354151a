#include "backup/backup_runner.h"

#include "backup/backup_device.h"
#include "backup/backup_media.h"
#include "tsql/tsql_errors.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

namespace standin {
namespace {

constexpr int kSteps = 100;  // the work goes in hundredths, so that every percent shows
constexpr std::size_t kPageSize = 8192;

// Doubles each single quote for the history INSERT: O'Brien becomes N'O''Brien'.
std::string nationalLiteral(std::string_view text)
{
    std::string out = "N'";
    for (const char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The server's local time as datetime text.
std::string now()
{
    // Seconds come from to_time_t and the milliseconds from the remainder of the epoch count:
    // 1700000000123 ms gives .123.
    const auto clock = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string operatingSystemError(int error)
{
    return "Operating system error " + std::to_string(error) + "(" + std::strerror(error) + ").";
}

// The specific errors come first and 3013 last, so the client sees the cause before the
// termination.
[[noreturn]] void fail(std::string_view verb, std::vector<ServerMessage> errors)
{
    errors.push_back(serverError(3013, 16, std::string(verb) + " is terminating abnormally."));
    throw BackupFailed(std::move(errors));
}

// Goes through the work's hundredths: a message every `stats` percent, a share of the
// slowness at each, and a look for the client's cancel.
class Pacer {
public:
    // The slowness is spread evenly over the hundredths: 2000 ms gives 20 ms, passed to cancelled
    // at each step.
    Pacer(BackupProgress& progress, int stats, std::chrono::milliseconds slowness)
        : progress_(progress), stats_(stats), pause_(slowness / kSteps)
    {
    }

    // Throws BackupCancelled.
    void reach(int hundredth)
    {
        if (progress_.cancelled(pause_))
            throw BackupCancelled();
        // A message goes out only when the hundredth enters a new multiple of stats: with stats
        // 10, hundredths 10, 20 and so on report 10, 20 percent; stats of 0 or less send none.
        if (stats_ > 0 && hundredth / stats_ > shown_ / stats_) {
            const int percent = hundredth / stats_ * stats_;
            progress_.message(serverError(3211, 0, std::to_string(percent) + " percent processed."));
            shown_ = percent;
        }
    }

private:
    BackupProgress& progress_;
    int stats_;
    std::chrono::milliseconds pause_;
    int shown_ = 0;
};

// The file a client's name leads to; a name the server cannot open fails as it does (3201).
std::filesystem::path resolve(const std::string& file, const BackupPlace& place, DeviceUse use,
                              std::string_view verb)
{
    try {
        return openableDevice(file, place.folder, use);
    } catch (const DeviceUnavailable& error) {
        const std::filesystem::path given(file);
        // A relative name is shown joined to the folder, an absolute one as given.
        const std::string shown = given.is_absolute() ? file : (place.folder / given).string();
        fail(verb, {serverError(3201, 16,
                                "Cannot open backup device '" + shown + "'. Operating system error " +
                                    std::to_string(error.osError()) + "(" + error.what() + ").")});
    }
}

std::string pagesAndSpeed(std::string_view verb, std::size_t pages,
                          std::chrono::steady_clock::time_point start)
{
    // At least a millisecond, so an instant operation never divides by zero.
    const double seconds =
        std::max(0.001, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Pages times 8192 bytes in MiB: 128 pages make 1.0.
    const double megabytes = static_cast<double>(pages * kPageSize) / (1024.0 * 1024.0);
    char text[160];
    std::snprintf(text, sizeof text, " successfully processed %zu pages in %.3f seconds (%.3f MB/sec).",
                  pages, seconds, megabytes / seconds);
    return std::string(verb) + text;
}

std::size_t pagesOf(const Image& image)
{
    // Rounds up: 8193 bytes count 2 pages, an empty image 0.
    return (image.size() + kPageSize - 1) / kPageSize;
}

// The media and the set a verify or restore reads; BackupFailed for what is not there.
BackupSet readSet(const std::filesystem::path& path, int fileNumber, std::string_view verb)
{
    // One message serves both a set that cannot be read and a file number past the last set.
    const ServerMessage malformed =
        serverError(3241, 16,
                    "The media family on device '" + path.string() +
                        "' is incorrectly formed. SQL Server cannot process this media family.");
    std::optional<BackupMedia> media;
    try {
        media = readBackupMedia(path);
    } catch (const std::runtime_error&) {
        fail(verb, {malformed});
    }
    if (!media) {
        fail(verb, {serverError(3242, 16,
                                "The file on device '" + path.string() +
                                    "' is not a valid Microsoft Tape Format backup set.")});
    }
    // FILE = 3 on media with two sets fails here as malformed media.
    if (fileNumber > static_cast<int>(media->sets.size()))
        fail(verb, {malformed});
    // File numbers count from 1; the set is moved out of the local media.
    return std::move(media->sets[static_cast<std::size_t>(fileNumber - 1)]);
}

class BackupWriter {
public:
    BackupWriter(const BackupStatement& statement, Session& session, const BackupPlace& place,
                 BackupProgress& progress)
        : statement_(statement), session_(session), place_(place), progress_(progress)
    {
    }

    void run()
    {
        // Refused before anything is read or opened, as restore does too.
        if (session_.inTransaction()) {
            fail(kVerb, {serverError(3021, 16,
                                     "Cannot perform a backup or restore operation within a transaction.")});
        }
        const auto started = std::chrono::steady_clock::now();
        const std::string startDate = now();
        Image image;
        try {
            // Taken before the device is resolved, so an unknown database fails before any file is
            // touched.
            image = session_.imageOf(statement_.database);
        } catch (const TsqlError& error) {
            fail(kVerb, {error.message()});
        }
        path_ = resolve(statement_.file, place_, DeviceUse::Write, kVerb);
        // Write before history: the history rows go in only after the whole set is on disk.
        const int position = prepareFile();
        write(image);
        recordHistory(image, position, startDate);
        progress_.message(serverError(
            4035, 0,
            "Processed " + std::to_string(pagesOf(image)) + " pages for database '" + statement_.database +
                "', file '" + statement_.database + "' on file " + std::to_string(position) + "."));
        progress_.message(serverError(3014, 0, pagesAndSpeed(kVerb, pagesOf(image), started)));
    }

private:
    static constexpr std::string_view kVerb = "BACKUP DATABASE";

    // Decides, as the server does from FORMAT, INIT and NOINIT, what becomes of a file that
    // exists; opens the file and returns the position the new set takes on the media.
    int prepareFile()
    {
        std::error_code ignored;
        const bool exists = std::filesystem::exists(path_, ignored);
        std::optional<BackupMedia> media;
        bool damaged = false;
        // FORMAT never reads what is there; it rewrites the file whatever it holds.
        if (exists && !statement_.format) {
            try {
                media = readBackupMedia(path_);
            } catch (const std::runtime_error&) {
                damaged = true;
            }
            if (!media && !damaged) {
                fail(kVerb, {serverError(3242, 16,
                                         "The file on device '" + path_.string() +
                                             "' is not a valid Microsoft Tape Format backup set.")});
            }
            // A MEDIANAME given must match the existing media's name, or nothing is written.
            if (media && statement_.mediaName && *statement_.mediaName != media->mediaName) {
                fail(kVerb,
                     {serverError(4208, 16,
                                  "The media name '" + *statement_.mediaName + "' does not match the name '" +
                                      media->mediaName + "' of the media on device '" + path_.string() +
                                      "'. The media was not written.")});
            }
        }
        if (damaged) {
            fail(kVerb, {serverError(3266, 16,
                                     "The backup data at the end of \"" + path_.string() +
                                         "\" is incorrectly formatted. Backup sets on the media might be "
                                         "damaged and unusable.")});
        }
        // Only NOINIT on readable media appends; INIT rewrites the file from a new header.
        const bool append = media && !statement_.format && !statement_.init;
        created_ = !exists;
        // The old size lets undo cut an appended set back off.
        appendedAt_ = append ? std::filesystem::file_size(path_) : 0;
        out_.open(path_, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!out_) {
            fail(kVerb, {serverError(3201, 16,
                                     "Cannot open backup device '" + path_.string() + "'. " +
                                         operatingSystemError(errno))});
        }
        if (!append) {
            // INIT keeps the name of the media it rewrites; FORMAT or a new file takes the
            // statement's name, or an empty one.
            const std::string mediaName =
                media && !statement_.format ? media->mediaName : statement_.mediaName.value_or("");
            put(encodeMediaHeader(mediaName));
        }
        // Appending after two sets gives position 3; a new or rewritten file starts at 1.
        return append ? static_cast<int>(media->sets.size()) + 1 : 1;
    }

    void write(const Image& image)
    {
        Pacer pacer(progress_, statement_.stats, place_.slowness);
        const BackupSetHeader header{statement_.database, statement_.setName.value_or(""),
                                     statement_.copyOnly, statement_.checksum};
        try {
            put(encodeSetHeader(header, image));
            // Each hundredth writes a slice of ceil(size/100) bytes, at least one: a 250-byte
            // image writes 3 bytes a step, so steps 85 to 100 write nothing but still pace and
            // look for a cancel.
            const std::size_t step = std::max<std::size_t>(1, (image.size() + kSteps - 1) / kSteps);
            for (int hundredth = 1; hundredth <= kSteps; ++hundredth) {
                const std::size_t from =
                    std::min(image.size(), step * static_cast<std::size_t>(hundredth - 1));
                const std::size_t to = std::min(image.size(), step * static_cast<std::size_t>(hundredth));
                out_.write(reinterpret_cast<const char*>(image.data() + from),
                           static_cast<std::streamsize>(to - from));
                // Flushed each step, so a write error surfaces at the step that caused it.
                out_.flush();
                if (!out_)
                    writeFailed();
                pacer.reach(hundredth);
            }
        } catch (const BackupCancelled&) {
            undo();
            // Rethrown after the undo, so the caller still sees the cancel; a failed write is not
            // undone.
            throw;
        }
        out_.close();
    }

    void put(const std::vector<std::uint8_t>& bytes)
    {
        out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out_)
            writeFailed();
    }

    // What was written stays: the server names the file in its message.
    [[noreturn]] void writeFailed()
    {
        // Taken before the message is built, since building it may change errno.
        const int error = errno;
        fail(kVerb, {serverError(3202, 16,
                                 "Write on \"" + path_.string() + "\" failed: " + std::to_string(error) +
                                     "(" + std::strerror(error) + ").")});
    }

    // A cancelled backup leaves the media as it found it.
    void undo()
    {
        out_.close();
        std::error_code ignored;
        // A file the backup created is removed; one appended to is cut back to its old length. A
        // file rewritten by INIT or FORMAT has appendedAt_ 0 and stays as written.
        if (created_)
            std::filesystem::remove(path_, ignored);
        else if (appendedAt_ > 0)
            std::filesystem::resize_file(path_, appendedAt_, ignored);
    }

    void recordHistory(const Image& image, int position, const std::string& startDate)
    {
        // The next id is the current largest plus one; an empty table, an error or a value that is
        // not an integer counts as 0, so the first set gets id 1.
        const auto largest = [&](const std::string& column, const std::string& table) {
            const BatchResult result = session_.execute("SELECT MAX(" + column + ") FROM msdb.dbo." + table);
            if (result.error || result.statements.empty() || result.statements.front().rows.empty())
                return std::int64_t{0};
            const SqlValue& value = result.statements.front().rows.front().front();
            const auto* number = std::get_if<std::int64_t>(&value);
            return number != nullptr ? *number : std::int64_t{0};
        };
        const std::string mediaSet = std::to_string(largest("media_set_id", "backupmediafamily") + 1);
        const std::string backupSet = std::to_string(largest("backup_set_id", "backupset") + 1);
        // Both rows go in one batch, the set pointing at the media family through mediaSet.
        const BatchResult result = session_.execute(
            "INSERT INTO msdb.dbo.backupmediafamily (media_set_id, family_sequence_number, physical_device_name, "
            "device_type) VALUES (" +
            mediaSet + ", 1, " + nationalLiteral(path_.string()) +
            ", 2)\n"
            "INSERT INTO msdb.dbo.backupset (backup_set_id, media_set_id, position, name, database_name, "
            "backup_start_date, backup_finish_date, type, is_copy_only, has_backup_checksums, backup_size) "
            "VALUES (" +
            backupSet + ", " + mediaSet + ", " + std::to_string(position) + ", " +
            (statement_.setName ? nationalLiteral(*statement_.setName) : std::string("NULL")) + ", " +
            nationalLiteral(statement_.database) + ", '" + startDate + "', '" + now() + "', 'D', " +
            (statement_.copyOnly ? "1" : "0") + ", " + (statement_.checksum ? "1" : "0") + ", " +
            std::to_string(image.size()) + ")");
        // A history that cannot be written fails the backup even though the file is already
        // complete.
        if (result.error)
            fail(kVerb, {*result.error});
    }

    const BackupStatement& statement_;
    Session& session_;
    const BackupPlace& place_;
    BackupProgress& progress_;
    std::filesystem::path path_;
    std::ofstream out_;
    bool created_ = false;
    std::uintmax_t appendedAt_ = 0;
};

void verify(const VerifyStatement& statement, const BackupPlace& place, BackupProgress& progress)
{
    constexpr std::string_view kVerb = "VERIFY DATABASE";
    const BackupSet set =
        readSet(resolve(statement.file, place, DeviceUse::Read, kVerb), statement.fileNumber, kVerb);
    // CHECKSUM on verify needs a set that was written WITH CHECKSUM.
    if (statement.checksum && !set.header.checksum) {
        fail(kVerb, {serverError(3187, 16,
                                 "RESTORE WITH CHECKSUM cannot be specified because the backup set does not "
                                 "contain checksum information.")});
    }
    // Verify reads nothing more here; the hundredths only give progress, slowness and a chance to
    // cancel.
    Pacer pacer(progress, statement.stats, place.slowness);
    for (int hundredth = 1; hundredth <= kSteps; ++hundredth)
        pacer.reach(hundredth);
    progress.message(serverError(
        3262, 0, "The backup set on file " + std::to_string(statement.fileNumber) + " is valid."));
}

void restore(const RestoreStatement& statement, Session& session, const BackupPlace& place,
             BackupProgress& progress)
{
    constexpr std::string_view kVerb = "RESTORE DATABASE";
    if (session.inTransaction()) {
        fail(kVerb,
             {serverError(3021, 16, "Cannot perform a backup or restore operation within a transaction.")});
    }
    const auto started = std::chrono::steady_clock::now();
    const BackupSet set =
        readSet(resolve(statement.file, place, DeviceUse::Read, kVerb), statement.fileNumber, kVerb);
    Pacer pacer(progress, statement.stats, place.slowness);
    for (int hundredth = 1; hundredth <= kSteps; ++hundredth)
        pacer.reach(hundredth);
    try {
        // Replaced only after every hundredth, so a cancel during pacing leaves the database
        // untouched.
        session.restore(statement.database, set.image);
    } catch (const TsqlError& error) {
        fail(kVerb, {error.message()});
    }
    progress.message(serverError(4035, 0,
                                 "Processed " + std::to_string(pagesOf(set.image)) + " pages for database '" +
                                     statement.database + "', file '" + statement.database + "' on file " +
                                     std::to_string(statement.fileNumber) + "."));
    progress.message(serverError(3014, 0, pagesAndSpeed(kVerb, pagesOf(set.image), started)));
}

}  // namespace

// what() gives the first error's text, and a fixed text when there is none.
BackupFailed::BackupFailed(std::vector<ServerMessage> errors)
    : std::runtime_error(errors.empty() ? std::string("backup failed") : errors.front().text),
      errors_(std::move(errors))
{
}

void runBackupCommand(const BackupCommand& command, Session& session, const BackupPlace& place,
                      BackupProgress& progress)
{
    // Anything that is neither backup nor verify is taken as a restore.
    if (const auto* backup = std::get_if<BackupStatement>(&command))
        BackupWriter(*backup, session, place, progress).run();
    else if (const auto* check = std::get_if<VerifyStatement>(&command))
        verify(*check, place, progress);
    else
        restore(std::get<RestoreStatement>(command), session, place, progress);
}

}  // namespace standin
