#pragma once

// Qt 6.4's Wayland platform can hang while it closes its connection to the
// compositor: the main thread prepares reads for an event reader thread,
// which may stop without taking the last one; the other reader thread then
// waits in wl_display_read_events for that read for ever, and the main
// thread waits for that thread to stop. The end of the program has nothing
// left to do, so on Wayland the process ends there, before Qt's teardown.
//
// It ends before the windows are destroyed, too: destroying a window drops
// its pending frame callback on the main thread while Qt 6.4.2's frame event
// thread may be dropping the same callback as it fires (Qt 6.4.3 put a lock
// there), and libwayland then aborts on the second destruction
// ("wl_proxy_unref: Assertion 'proxy->refcount > 0' failed").
//
// Ends the process with `status`, standard output and error flushed, when
// the application runs on Qt's wayland platform; returns otherwise.
void ExitBeforeWaylandTeardown(int status);
