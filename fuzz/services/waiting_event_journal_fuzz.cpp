// Lines of the waiting analytics events journal: any bytes give an entry or a named error,
// nothing else may escape or crash; an entry read writes back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/waiting_event_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto entry = starhop::WaitingEventJournal::ParseLine(text, &error);
    if (!entry) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (entry->kind == starhop::WaitingEventJournal::Entry::Kind::Add) {
        const std::string again = starhop::WaitingEventJournal::AddLine(entry->event);
        const auto reread = starhop::WaitingEventJournal::ParseLine(again, &error);
        if (!reread || reread->event.eventName != entry->event.eventName) std::abort();
    }
    return 0;
}
