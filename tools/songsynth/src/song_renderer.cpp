// Runs the stages in order and wires the master settings from the score into each of them.
#include "song_renderer.h"

#include "arrangement.h"
#include "effects.h"
#include "mixer.h"

#include <algorithm>

namespace songsynth {

// Turns a loaded score into a mastered stereo mix. A mask of enabled instruments is built first,
// then the score is arranged and its notes are rendered into one set of buses. Reverb and delay
// each take their own send bus and are given the same left and right channels, so mastering has to
// run after both. The channels move into the result only once mastering has finished with them.
bool renderSong(const Score& score, const RenderOptions& options, RenderResult& result, std::string& error) {
    // An empty solo list starts every flag true. Otherwise every flag starts false and the loop
    // switches on the named instruments, so a repeated name changes nothing.
    std::vector<bool> enabled(score.instruments.size(), options.solo.empty());
    for (const std::string& name : options.solo) {
        int index = score.findInstrument(name);
        if (index < 0) {
            error = score.fileName + ": no instrument '" + name + "' to solo";
            return false;
        }
        enabled[size_t(index)] = true;
    }

    Arrangement arrangement;
    if (!arrangeScore(score, arrangement, error)) return false;
    result.noteCount =
        size_t(std::count_if(arrangement.events.begin(), arrangement.events.end(),
                             [&](const NoteEvent& e) { return enabled[size_t(e.instrument)]; }));

    MixBuses buses;
    renderEvents(score, arrangement, enabled, buses);

    ReverbSettings reverb;
    reverb.room = score.masterParam("room");
    reverb.damp = score.masterParam("damp");
    reverb.level = score.masterParam("reverb");
    addReverb(buses.reverbSend, reverb, score.sampleRate, buses.left, buses.right);

    DelaySettings delay;
    // The delay time is set in beats so that echoes follow the tempo: at 120 BPM a beat is 0.5 s,
    // and 0.75 beats gives 0.375 s.
    delay.seconds = score.masterParam("delaybeats") * score.beatSeconds();
    delay.feedback = score.masterParam("feedback");
    delay.level = score.masterParam("delay");
    addPingPongDelay(buses.delaySend, delay, score.sampleRate, buses.left, buses.right);

    MasterSettings master;
    master.sampleRate = score.sampleRate;
    master.loudnessLufs = score.masterParam("loudness");
    master.ceilingDb = score.masterParam("ceiling");
    master.fadeOutSeconds = score.masterParam("fadeout");
    master.normalise = options.normalise;
    result.master = masterMix(buses.left, buses.right, master);
    result.left = std::move(buses.left);
    result.right = std::move(buses.right);
    return true;
}

} // namespace songsynth
