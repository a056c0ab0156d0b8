// The X server going away under the live window (killed, or its connection lost).
// Xlib's default is to print "X connection … broken" and exit(1) from inside whatever
// call met the loss; here its I/O error handler only records the loss and its exit
// handler returns, so that Xlib takes the connection as dead and asks nothing more of
// it, and the program can end its tour and print its account. Kept apart from the
// window's code: Xlib's header defines names (KeyPress, None, Bool) that clash.
#pragma once

namespace ryxtour::render {

// Installs the handlers on GLFW's connection to the X server (after glfwInit); once.
void WatchDisplayLoss();
// The connection was lost (set from Xlib's handlers).
bool DisplayWasLost();

}  // namespace ryxtour::render
