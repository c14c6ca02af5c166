#pragma once
// For the targets whose windows ask the server before they read its answer: the library's
// connection up to a loopback listener that takes the connection and never reads it, so that
// the window sends its question as it does in use. Aborts when the connection does not come up,
// since no input could then be judged. Needs the application object.
void ConnectToSilentPeer();
