// A program for the polite-quit desktop test: it shows one top-level window
// and writes to FILE what reached it, one line each: "mapped" once shown,
// "close" for a WM_DELETE_WINDOW request, "sigterm" for the signal (then it
// ends). Modes:
//   obey        ends on the close request
//   ignore      stays open, as an app asking about unsaved work does
//   nodelete    doesn't take WM_DELETE_WINDOW
//   elsewhere   says it runs on another machine (WM_CLIENT_MACHINE)
//   windowless  opens no window; writes "ready" once it listens for signals
// With PID, the window's _NET_WM_PID says PID instead of its own pid, as a
// window made inside a Flatpak or a container says its pid there.
// Usage: close-recorder FILE MODE [PID]
#include <xcb/xcb.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char* recordPath = nullptr;

void record(const char* line)
{
    const int fd = open(recordPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const ssize_t n = write(fd, line, strlen(line));
    (void)n;
    close(fd);
}

void onTerm(int)
{
    record("sigterm\n");
    _exit(0);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(r);
    return a;
}

void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
                 std::uint32_t count, const void* data)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) return 2;
    recordPath = argv[1];
    const std::string mode = argv[2];
    struct sigaction term {};
    term.sa_handler = onTerm;
    sigaction(SIGTERM, &term, nullptr);
    if (mode == "windowless") {
        record("ready\n");
        for (;;) pause();
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 3;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 40, 240, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const std::uint32_t pid = argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10))
                                        : static_cast<std::uint32_t>(getpid());
    setProperty(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const std::string machine = mode == "elsewhere" ? std::string("elsewhere.invalid") : std::string(host);
    setProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, machine.size(), machine.data());
    if (mode != "nodelete") setProperty(c, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    const std::string title = "close-recorder " + mode;
    setProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
    xcb_map_window(c, w);
    xcb_flush(c);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) record("mapped\n");
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == protocols && message->data.data32[0] == deleteWindow) {
                record("close\n");
                if (mode != "ignore") {
                    free(event);
                    xcb_disconnect(c);
                    return 0;
                }
            }
        }
        free(event);
    }
    return 4;
}
