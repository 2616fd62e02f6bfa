/*
 * Stands in for a real output by keeping buffers, voices and a call log in memory under one mutex.
 * StartVoice stamps a voice with its start time and length, and IsVoicePlaying compares these with
 * the clock. No thread or timer ends voices, so a playing flag changes only inside these calls.
 * The inspection methods return copies, which later calls don't alter.
 */
#include "platform/audio/recording_device.h"

#include <cstdio>

#include "platform/os/clock.h"

namespace audio {

namespace {
// Start and stop lines are no longer logged at this size; open and close are logged regardless.
constexpr size_t kMaxRecordedCalls = 10000;
constexpr size_t kReuseVoicesAfter = 1024;
}  // namespace

bool RecordingDevice::Open() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_open = true;
    m_calls.push_back("open");
    return true;
}

void RecordingDevice::Close() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_open = false;
    // Ends the voices but keeps their records and the buffers, so both can still be inspected and
    // old buffer ids work after another Open.
    for (RecordedVoice& voice : m_voices) voice.playing = false;
    m_calls.push_back("close");
}

int RecordingDevice::CreateBuffer(const Pcm& pcm) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // StartVoice divides by the channel count and the sample rate, so zero is refused here.
    if (!m_open || pcm.samples.empty() || pcm.channels < 1 || pcm.sampleRate <= 0) return -1;
    m_buffers.push_back(pcm);
    return int(m_buffers.size()) - 1;
}

int RecordingDevice::StartVoice(int buffer, bool loop, bool positional, const VoiceParams& params) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_open || buffer < 0 || buffer >= int(m_buffers.size())) return -1;
    RecordedVoice voice;
    voice.buffer = buffer;
    voice.loop = loop;
    voice.positional = positional;
    voice.playing = true;
    voice.params = params;
    const Pcm& pcm = m_buffers[buffer];
    voice.startMs = os::MonotonicMs();
    // Dividing by the channels gives frames: 44100 samples in 2 channels at 22050 Hz are 22050
    // frames, or 1000 ms. The voice's pitch doesn't change this length.
    voice.lengthMs = double(pcm.samples.size() / pcm.channels) * 1000.0 / pcm.sampleRate;
    // Ids of ended voices are reused once many have been kept, as a real
    // output's would be, so a long headless run stays small.
    int id = -1;
    if (m_voices.size() >= kReuseVoicesAfter) {
        // Takes the lowest ended voice; when all are still marked as playing, id stays -1 and the
        // list grows.
        for (size_t i = 0; i < m_voices.size() && id < 0; i++) {
            if (!m_voices[i].playing) id = int(i);
        }
    }
    if (id < 0) {
        m_voices.push_back(voice);
        id = int(m_voices.size()) - 1;
    } else {
        m_voices[id] = voice;
    }
    if (m_calls.size() < kMaxRecordedCalls) {
        char line[96];
        snprintf(line, sizeof(line), "start %d buffer %d%s%s", id, buffer, loop ? " loop" : "",
                 positional ? " 3d" : "");
        m_calls.push_back(line);
    }
    return id;
}

void RecordingDevice::UpdateVoice(int voice, const VoiceParams& params) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (voice >= 0 && voice < int(m_voices.size()) && m_voices[voice].playing) m_voices[voice].params = params;
}

void RecordingDevice::StopVoice(int voice) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (voice < 0 || voice >= int(m_voices.size())) return;
    m_voices[voice].playing = false;
    // Logged even when the voice had already ended, unlike FinishVoice, which adds no line.
    if (m_calls.size() < kMaxRecordedCalls) m_calls.push_back("stop " + std::to_string(voice));
}

bool RecordingDevice::IsVoicePlaying(int voice) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (voice < 0 || voice >= int(m_voices.size())) return false;
    RecordedVoice& recorded = m_voices[voice];
    if (recorded.playing && !recorded.loop && os::MonotonicMs() - recorded.startMs >= recorded.lengthMs)
        recorded.playing = false;
    return recorded.playing;
}

void RecordingDevice::FinishVoice(int voice) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (voice >= 0 && voice < int(m_voices.size())) m_voices[voice].playing = false;
}

std::vector<RecordedVoice> RecordingDevice::Voices() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_voices;
}

std::vector<Pcm> RecordingDevice::Buffers() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_buffers;
}

std::vector<std::string> RecordingDevice::Calls() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_calls;
}

int RecordingDevice::PlayingVoiceCount() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    int count = 0;
    // Counts the flags as last set: a voice past its length still counts until IsVoicePlaying is
    // asked about it.
    for (const RecordedVoice& voice : m_voices) count += voice.playing ? 1 : 0;
    return count;
}

std::unique_ptr<Device> CreateRecordingDevice() { return std::make_unique<RecordingDevice>(); }

}  // namespace audio
