// Picks the renderer for a note by its instrument's kind. The kinds themselves live in
// drums.cpp (one-shots) and tonal.cpp (pitched voices).
#include "voice.h"

namespace songsynth {

void renderVoice(const VoiceRequest& request, VoiceBuffer& out) {
    using Renderer = void (*)(const VoiceRequest&, VoiceBuffer&);
    static const std::pair<const char*, Renderer> renderers[] = {
        {"kick", renderKick},   {"snare", renderSnare}, {"clap", renderClap}, {"hat", renderHat},
        {"crash", renderCrash}, {"riser", renderRiser}, {"boom", renderBoom}, {"bass", renderBass},
        {"pad", renderPad},     {"pluck", renderPluck}, {"lead", renderLead},
    };
    for (const auto& [kind, render] : renderers) {
        if (request.patch->kind == kind) {
            render(request, out);
            return;
        }
    }
    out.reset(0.0, request.sampleRate); // unreachable: the parser accepts only the kinds above
}

} // namespace songsynth
