// Cold start: from starting the program's process to its welcome window being mapped
// on the X server, the moment a user sees it. Needs DISPLAY with no window manager
// (scripts/bench.sh runs it under Xvfb). Prints one JSON object with the figures per
// program, in a JSON array. Several programs, split by "--", take turns start by start, so
// that load elsewhere on the machine falls on each alike and their ratios hold.
//   famenu_bench_cold_start RUNS PROGRAM [ARGUMENT...] [-- PROGRAM [ARGUMENT...]]...
// (the Windows build: famenu_bench_cold_start 20 /usr/lib/wine/wine famenu-repair-12.exe)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX, declared here only
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapLimit = std::chrono::seconds(20);
// The welcome window's caption, the same in every edition: the start ends when a window of
// this title is mapped, not at the first window of any kind.
constexpr std::string_view kWelcomeTitle = "ZorvikERP－固定资产菜单修复工具";

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// Every top-level window mapped from now on is reported to this connection: without a
// window manager, top-level windows are children of the root.
XConnection watchTopLevelMaps()
{
    XConnection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return nullptr;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.get());
    return connection;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's title as the program set it (_NET_WM_NAME, UTF-8).
std::string windowTitle(xcb_connection_t* connection, xcb_window_t window)
{
    static const xcb_atom_t name = atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const auto cookie = xcb_get_property(connection, 0, window, name, utf8, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

bool waitForMap(xcb_connection_t* connection, Clock::time_point deadline)
{
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            xcb_window_t mapped = XCB_WINDOW_NONE;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (mapped != XCB_WINDOW_NONE && windowTitle(connection, mapped) == kWelcomeTitle)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0))) < 0)
            return false;
        if (xcb_connection_has_error(connection))
            return false;
    }
    return false;
}

// Milliseconds from spawn to the welcome window's map, or nothing when it did not come up.
std::optional<double> oneStart(xcb_connection_t* connection, char** argv)
{
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return std::nullopt;
    const bool mapped = waitForMap(connection, start + kMapLimit);
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!mapped)
        return std::nullopt;
    return elapsed;
}

// The programs on the command line, each null-terminated as argv is: the "--" between two
// becomes the first one's terminator.
std::vector<char**> programsOf(int argc, char** argv)
{
    std::vector<char**> programs{argv};
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            argv[i] = nullptr;
            programs.push_back(argv + i + 1);
        }
    }
    return programs;
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGUMENT...] [-- PROGRAM [ARGUMENT...]]...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::vector<char**> programs = programsOf(argc - 2, argv + 2);
    XConnection connection = watchTopLevelMaps();
    if (!connection || runs < 1) {
        std::fprintf(stderr, "no X display (DISPLAY) or no runs\n");
        return 2;
    }
    // One start of each first to fill the page cache: the figures are of a start, not of a disk.
    for (char** program : programs) {
        if (!program[0] || !oneStart(connection.get(), program)) {
            std::fprintf(stderr, "%s: the welcome window never came up\n", program[0] ? program[0] : "--");
            return 1;
        }
    }
    std::vector<std::vector<double>> times(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<double> elapsed = oneStart(connection.get(), programs[p]);
            if (!elapsed) {
                std::fprintf(stderr, "%s, run %d: the welcome window never came up\n", programs[p][0], i + 1);
                return 1;
            }
            times[p].push_back(*elapsed);
        }
    }
    std::printf("[");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const auto [least, most] = std::minmax_element(times[p].begin(), times[p].end());
        std::printf("%s{\"runs\": %d, \"median_ms\": %.1f, \"min_ms\": %.1f, \"max_ms\": %.1f}",
                    p ? ",\n " : "", runs, medianOf(times[p]), *least, *most);
    }
    std::printf("]\n");
    return 0;
}
