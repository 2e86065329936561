#pragma once

namespace guiTests
{
/** Whether the X server shows the window: it and every window above it are mapped. Asked over a
    connection of its own, so the answer does not wait for events this process has yet to read. */
bool isViewableOnServer (void* nativeWindowHandle);
} // namespace guiTests
