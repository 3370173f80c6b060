// Voices in the banks: a voice that names a parameter its event lacks, or an
// unknown voice type, silences that event and says where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace engine;

// Every row is read as the first voice of event "a", followed by a valid noise voice. That second
// voice shows whether a problem costs the whole event its voices or just the one at fault.
TEST(VoiceBanks, BadVoicesSilenceTheirEventAndNameThePlace) {
    struct Case {
        const char* what;
        const char* voice;    // the first voice of event "a" with parameter "Slip"
        const char* message;  // empty: no problem
    };
    const Case cases[] = {
        {"a good tone", R"({"type": "tone", "gainBy": [{"parameter": "Slip", "curve": [[0, 0], [1, 1]]}]})", ""},
        {"an unknown type", R"({"type": "whistle"})", "bank.json: /events/0/voices/0/type: unknown voice type \"whistle\""},
        {"a gain of an unknown parameter", R"({"type": "tone", "gainBy": [{"parameter": "Speed", "curve": [[0, 1]]}]})",
         "bank.json: /events/0/voices/0/gainBy/0/parameter: the event has no parameter \"Speed\""},
        {"a pitch of an unknown parameter", R"({"type": "noise", "pitchBy": [{"parameter": "X", "curve": [[0, 1]]}]})",
         "bank.json: /events/0/voices/0/pitchBy/0/parameter: the event has no parameter \"X\""},
        {"an engine without RPM", R"({"type": "engine"})", "bank.json: /events/0/voices/0/rpmParameter: the event has no parameter \"RPM\""},
        {"a trigger of an unknown parameter", R"({"type": "noise", "trigger": "Pop"})",
         "bank.json: /events/0/voices/0/trigger: the event has no parameter \"Pop\""},
        {"a missing clip", R"({"type": "clip", "clip": "Nowhere/none"})", "bank.json: /events/0/voices/0/clip: no readable clip"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture spans the whole table, so it is emptied per row; otherwise the error count
        // below would include earlier rows.
        log.clear();
        const std::string text = std::string(R"({"events": [{"path": "a", "parameters": [{"name": "Slip"}], "voices": [)") +
                                 c.voice + R"(, {"type": "noise"}]}]})";
        std::string error;
        const auto doc = parseJsonText(text, "bank.json", error);
        ASSERT_TRUE(doc) << error;
        std::vector<AudioEventDescription> events;
        // Carries the name that opens the expected messages; the reader adds the path of the
        // faulty value to it.
        ReadContext ctx("bank.json");
        readAudioBank(*doc, ctx, events);
        ASSERT_EQ(events.size(), 1u) << "the event stays known, so emitters do not report it missing";
        const bool good = std::string(c.message).empty();
        // A missing clip is the exception among the bad rows: the error is logged, yet both voices
        // stay. The other bad rows leave 0 voices, so the valid noise voice is gone as well.
        const bool clipOnly = std::string(c.what) == "a missing clip";
        EXPECT_EQ(events[0].voices.size(), good || clipOnly ? 2u : 0u);
        // Exactly one error per bad row also shows that one mistake is not reported twice.
        EXPECT_EQ(log.count(LogLevel::Error), good ? 0u : 1u);
        if (!good) {
            EXPECT_TRUE(log.contains(LogLevel::Error, c.message)) << (log.entries().empty() ? "" : log.entries()[0].text);
        }
    }
}
