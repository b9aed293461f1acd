// The collection's state as natport reads it back from the user's cache
// folder: whatever the file holds, a state that reads is written back to a
// text that reads the same, and the first lines alone (which a settled run
// repeats from) say what the whole says of them.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "dav/PublishState.h"

namespace {

bool SameHead(const natport::PublishState& a, const natport::PublishState& b)
{
    return a.dataFile == b.dataFile && a.syncToken == b.syncToken && a.settled == b.settled &&
           a.said == b.said;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const natport::PublishState state = natport::ReadPublishState(text);
    const natport::PublishState head = natport::ReadPublishStateHead(text);
    if (!state.known) {
        FUZZ_CHECK(state == natport::PublishState());
        return 0;
    }
    const QByteArray written = natport::PublishStateText(state);
    const natport::PublishState back = natport::ReadPublishState(written);
    FUZZ_CHECK(back == state);
    FUZZ_CHECK(natport::PublishStateText(back) == written);
    if (text.endsWith("\nend\n")) {
        FUZZ_CHECK(head.known);
        FUZZ_CHECK(SameHead(head, state));
    }
    const natport::PublishState writtenHead = natport::ReadPublishStateHead(written);
    FUZZ_CHECK(writtenHead.known && SameHead(writtenHead, state));
    return 0;
}
