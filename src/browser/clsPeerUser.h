// clsPeerUser: which local user holds the other end of a loopback
// connection. The secret of a run keeps other programs of the learner's own
// out; this keeps out every other user of the machine, whatever they have
// learnt of the secret. How the system tells is the platform's business.
#pragma once

#include <cstdint>

/// Whose the other end of an accepted connection is.
enum class TPeerUser {
  Same,     // a process of the user this program runs as
  Other,    // another user's, or nobody's any more (the client has gone)
  Unknown,  // the system's table of connections could not be read
};

/// The owner of the client end of Sock, an accepted TCP socket on this
/// machine's loopback.
TPeerUser PeerUserOf(std::uintptr_t Sock);
