#include "app/monitor/X11WindowCloser.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace lumetry {
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

enum AtomName { netWmPid, netClientList, netSupportingWmCheck, netSupported, netCloseWindow, wmProtocols, wmDelete };
constexpr std::array<std::string_view, 7> atomNames{"_NET_WM_PID",     "_NET_CLIENT_LIST",  "_NET_SUPPORTING_WM_CHECK",
                                                    "_NET_SUPPORTED",  "_NET_CLOSE_WINDOW", "WM_PROTOCOLS",
                                                    "WM_DELETE_WINDOW"};

// One connection to the display and its first screen's root window.
class Connection {
public:
    explicit Connection(const std::string& display)
    {
        int screen = 0;
        c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
        if (xcb_connection_has_error(c_)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (; it.rem && screen > 0; --screen) xcb_screen_next(&it);
        if (it.rem) root_ = it.data->root;
        // Atoms that don't exist yet are named by no window: none are made.
        std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
        for (std::size_t i = 0; i < atomNames.size(); ++i) {
            cookies[i] = xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(atomNames[i].size()), atomNames[i].data());
        }
        for (std::size_t i = 0; i < atomNames.size(); ++i) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c_, cookies[i], nullptr));
            atoms_[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
    }
    ~Connection() { xcb_disconnect(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool usable() const { return root_ != XCB_WINDOW_NONE && !xcb_connection_has_error(c_); }
    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(AtomName name) const { return atoms_[name]; }

    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        return xcb_get_property(c_, 0, window, property, type, 0, 4096);
    }

    // A property of 32-bit items (cardinals, windows, atoms); empty when absent.
    std::vector<std::uint32_t> items(xcb_get_property_cookie_t cookie) const
    {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
        if (!r || r->format != 32 || r->type == XCB_ATOM_NONE) return {};
        const int length = xcb_get_property_value_length(r.get());
        std::vector<std::uint32_t> out(length > 0 ? std::size_t(length) / 4 : 0);
        if (!out.empty()) std::memcpy(out.data(), xcb_get_property_value(r.get()), out.size() * sizeof(std::uint32_t));
        return out;
    }
    std::vector<std::uint32_t> items(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        if (property == XCB_ATOM_NONE) return {};
        return items(ask(window, property, type));
    }

    // A text property as its bytes; empty when absent.
    std::string text(xcb_get_property_cookie_t cookie) const
    {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookie, nullptr));
        if (!r || r->format != 8) return {};
        const auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
        return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, atomNames.size()> atoms_{};
};

bool holds(const std::vector<std::uint32_t>& list, std::uint32_t value)
{
    return value != 0 && std::find(list.begin(), list.end(), value) != list.end();
}

// An EWMH window manager runs: the root names a check window that names
// itself, and it takes _NET_CLOSE_WINDOW.
bool windowManagerCloses(const Connection& x)
{
    const auto check = x.items(x.root(), x.atom(netSupportingWmCheck), XCB_ATOM_WINDOW);
    if (check.empty()) return false;
    const auto self = x.items(check[0], x.atom(netSupportingWmCheck), XCB_ATOM_WINDOW);
    if (self.empty() || self[0] != check[0]) return false;
    return holds(x.items(x.root(), x.atom(netSupported), XCB_ATOM_ATOM), x.atom(netCloseWindow));
}

// The viewable children of `parent`, without menus and tooltips.
std::vector<xcb_window_t> shownChildren(const Connection& x, xcb_window_t parent)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(x.get(), children[i]));
    std::vector<xcb_window_t> shown;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(x.get(), cookies[i], nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect) shown.push_back(children[i]);
    }
    return shown;
}

// The windows that may be top-level ones: the window manager's list, or
// without one the shown children of the root and, for a manager that frames
// its windows without keeping the list, their children.
std::vector<xcb_window_t> candidates(const Connection& x, bool managed)
{
    if (managed) {
        std::vector<std::uint32_t> list = x.items(x.root(), x.atom(netClientList), XCB_ATOM_WINDOW);
        if (!list.empty()) return {list.begin(), list.end()};
    }
    std::vector<xcb_window_t> found = shownChildren(x, x.root());
    const std::size_t top = found.size();
    for (std::size_t i = 0; i < top; ++i) {
        for (xcb_window_t inner : shownChildren(x, found[i])) found.push_back(inner);
    }
    return found;
}

std::string hostName()
{
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// The pid of the process that made each window, as the X server knows it
// from its local socket (X-Resource): _NET_WM_PID is whatever the client
// wrote, a pid of its own pid namespace inside a Flatpak or a container, where
// it may be the number of an unrelated process here. 0 where the server can't
// say (a client over TCP, even from this machine); none where the server has
// no X-Resource 1.2 to ask.
std::optional<std::vector<pid_t>> serverPids(const Connection& x, const std::vector<xcb_window_t>& windows)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.get(), &xcb_res_id);
    if (!extension || !extension->present) return std::nullopt;
    Reply<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(x.get(), xcb_res_query_version(x.get(), 1, 2), nullptr));
    if (!version || version->server_major < 1 || (version->server_major == 1 && version->server_minor < 2))
        return std::nullopt;
    std::vector<pid_t> pids(windows.size(), 0);
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    for (xcb_window_t w : windows) {
        // Any id a client made names that client.
        const xcb_res_client_id_spec_t asked{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(x.get(), 1, &asked));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Reply<xcb_res_query_client_ids_reply_t> r(xcb_res_query_client_ids_reply(x.get(), cookies[i], nullptr));
        if (!r) continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem; xcb_res_client_id_value_next(&it)) {
            const auto& [named, bytes] = *it.data;  // which id the answer is for, and its size
            if (!(named.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || bytes < 4) continue;
            const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid > 0 && pid <= std::uint32_t(INT32_MAX)) pids[i] = static_cast<pid_t>(pid);
        }
    }
    return pids;
}

struct Found {
    xcb_window_t window;
    pid_t pid;
    xcb_window_t owner;  // WM_TRANSIENT_FOR, or none
};

// The windows of `pids` that can be asked to close. Each window's process is
// the one the X server names, and a window it can't name (its client came
// over TCP, where any program may write any _NET_WM_PID) is nobody's;
// _NET_WM_PID only where the server has no X-Resource at all. A window is
// only asked when it was made on this machine, and a window that doesn't take
// WM_DELETE_WINDOW would be killed, not asked. A dialog goes with its main
// window: only that one is asked.
std::vector<Found> windowsOf(const Connection& x, const std::vector<pid_t>& pids, bool managed)
{
    const std::vector<xcb_window_t> all = candidates(x, managed);
    std::optional<std::vector<pid_t>> owners = serverPids(x, all);
    // No _NET_WM_PID atom: no window carries one.
    if (!owners && x.atom(netWmPid) != XCB_ATOM_NONE) {
        std::vector<xcb_get_property_cookie_t> cookies;
        for (xcb_window_t w : all) cookies.push_back(x.ask(w, x.atom(netWmPid), XCB_ATOM_CARDINAL));
        owners.emplace();
        for (const xcb_get_property_cookie_t& cookie : cookies) {
            const std::vector<std::uint32_t> claimed = x.items(cookie);
            const bool fits = !claimed.empty() && claimed[0] <= std::uint32_t(INT32_MAX);
            owners->push_back(fits ? static_cast<pid_t>(claimed[0]) : 0);
        }
    }
    std::vector<Found> found;
    for (std::size_t i = 0; owners && i < all.size(); ++i) {
        const pid_t pid = (*owners)[i];
        if (pid <= 0 || std::find(pids.begin(), pids.end(), pid) == pids.end()) continue;
        found.push_back({all[i], pid, XCB_WINDOW_NONE});
    }
    const std::string host = hostName();
    std::vector<Found> askable;
    for (Found& f : found) {
        const auto machine = x.ask(f.window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY);
        const auto protocols = x.ask(f.window, x.atom(wmProtocols), XCB_ATOM_ATOM);
        const auto owner = x.ask(f.window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        const bool here = !host.empty() && x.text(machine) == host;
        const bool deletes = holds(x.items(protocols), x.atom(wmDelete));
        const std::vector<std::uint32_t> transientFor = x.items(owner);
        if (!transientFor.empty()) f.owner = transientFor[0];
        if (here && deletes) askable.push_back(f);
    }
    std::vector<Found> mains;
    for (const Found& f : askable) {
        const bool dialog =
            std::any_of(askable.begin(), askable.end(), [&f](const Found& other) { return other.window == f.owner; });
        if (!dialog) mains.push_back(f);
    }
    return mains;
}

void sendClose(const Connection& x, xcb_window_t window, bool managed)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    if (managed) {
        event.type = x.atom(netCloseWindow);
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;  // from a pager or task list: the user asked for it
        xcb_send_event(x.get(), 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        event.type = x.atom(wmProtocols);
        event.data.data32[0] = x.atom(wmDelete);
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
}

}  // namespace

X11WindowCloser::X11WindowCloser(std::string display) : display_(std::move(display)) {}

std::set<pid_t> X11WindowCloser::withWindows(const std::vector<pid_t>& pids) { return visit(pids, false); }

std::set<pid_t> X11WindowCloser::askToClose(const std::vector<pid_t>& pids) { return visit(pids, true); }

std::set<pid_t> X11WindowCloser::visit(const std::vector<pid_t>& pids, bool ask)
{
    if (ask) lastRoute_ = Route::none;
    if (pids.empty()) return {};
    // No display named: no X server to ask (a Wayland-only session, a console).
    if (display_.empty() && !std::getenv("DISPLAY")) return {};
    const Connection x(display_);
    if (!x.usable() || x.atom(wmProtocols) == XCB_ATOM_NONE || x.atom(wmDelete) == XCB_ATOM_NONE) return {};
    const bool managed = windowManagerCloses(x);
    std::set<pid_t> reached;
    for (const Found& f : windowsOf(x, pids, managed)) {
        reached.insert(f.pid);
        if (ask) sendClose(x, f.window, managed);
    }
    if (ask && !reached.empty()) {
        // A round trip, so every request has reached the server before the connection closes.
        std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
        lastRoute_ = managed ? Route::windowManager : Route::direct;
    }
    return reached;
}

}  // namespace lumetry
