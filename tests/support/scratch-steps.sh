# Sourced by the application's script tests: how a step fails and how one waits.
# Uses: scratch, the test's folder, where each program's *.err and *.log are kept.

# A failure shows what each program wrote on standard error, so a run that
# can't be repeated still says why.
fail() {
    echo "FAIL: $*" >&2
    [ -z "${xserver:-}" ] || kill -0 "$xserver" 2>/dev/null || echo "(the X server ${DISPLAY:-} has ended)" >&2
    for f in "$scratch"/*.err "$scratch"/*.log; do
        [ -s "$f" ] || continue
        echo "--- last lines of $(basename "$f")" >&2
        tail -n 40 "$f" >&2
    done
    exit 1
}

# The test's own account inside $scratch: HOME, the XDG folders and the
# runtime folder. No session bus, and none started: with no address libdbus
# forks to run dbus-launch, and a sanitized child forked while another thread
# allocates can hang before it execs, and the launch's first D-Bus call with it.
scratch_account() {
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
        XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# True once process $1 has ended; for one started in a subshell, which this
# shell can't wait for.
gone() { ! kill -0 "$1" 2>/dev/null; }

# True once the first launch in home $1 has saved that it ran.
launched() { grep -qs hasLaunched "$1/config/Lumetry/Lumetry.json"; }

# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
    n=$1; shift
    i=0
    until "$@"; do
        i=$((i + 1)); [ "$i" -lt "$n" ] || return 1; sleep 0.1
    done
}

# Ends processes $@ (a pid, or -PGID for a process group) and returns once
# each is gone: SIGTERM, then SIGKILL to one still there after 30 s. Lumetry
# quits on SIGTERM as its Quit does, writing its history and settings on the
# way out, so a folder it writes in goes only after this.
end_programs() {
    for p in "$@"; do kill -TERM "$p" 2>/dev/null || true; done
    for p in "$@"; do
        within 300 gone "$p" || { kill -KILL "$p" 2>/dev/null || true; within 100 gone "$p" || true; }
    done
}
