#pragma once

/** Requests to the X server over a connection of the tests' own, each answered before it returns: the
    answer does not wait for events this process has yet to read, and the framework's connection,
    which sends its requests only when something flushes it, plays no part. */
namespace guiTests
{
/** Whether the X server shows the window: it and every window above it are mapped. */
bool isViewableOnServer (void* nativeWindowHandle);

/** Moves the pointer on the server. Once it returns, the server has sent the windows under the old
    and the new position their leave, enter and motion events. */
bool warpPointerOnServer (int screenX, int screenY);
} // namespace guiTests
