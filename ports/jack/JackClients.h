#pragma once
#include <cstdint>
#include <mutex>

// libjack keeps the clients of a process in one table. Once the server has
// dropped one of them (a stalled cycle, a refused open), the next client the
// process opens makes libjack close and delete every client still in that
// table, behind the back of the library objects that hold them: RtMidi's
// ports and listers and RtAudio's stream alike. A later call into such an
// object, its destruction included, reads a deleted client and can crash
// the process. The watch below notices libjack doing so; the owners of
// those objects let go of every object made before that moment without
// another call into it.
namespace jackclients {

// Starts the watch, or starts it again: libjack has one message handler per
// process, and RtAudio's JACK interface replaces it with a silent one
// whenever one of its objects is made. Every message of libjack still
// reaches standard error as before.
void watchLibrary();
// Opens and closes one client of the process's own under the watch, so that
// a discard libjack owes the process happens now, where it is counted, and
// not inside a library call that silences the watch first. Call under
// lock(); a no-op without a running server apart from that discard.
void settlePendingDiscard();
// Held around every call that opens, uses or closes a client, so that no
// such call runs while another thread's open discards the clients.
std::unique_lock<std::recursive_mutex> lock();
// How many times libjack has discarded the process's clients.
std::uint64_t discards();

}  // namespace jackclients
