/*
 * Plays voices through OpenAL sources, with a background thread that keeps streamed clips
 * supplied. SetClip picks one of two paths, a stream with a ring of buffers or a single decoded
 * buffer, and the later operations branch on which of them the voice holds. For streams, Play and
 * Seek empty the ring, move the decoder and refill it, and the feeder repeats the refill while the
 * voice plays. The voice's own state, not the source's, is what callers see, so Advance has to be
 * called regularly for a decoded clip to be seen ending. Public operations and the feeder share
 * one lock, and the private helpers expect it to be held already.
 */
#include "platform/sdl/openal_audio_backend.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"

// Sections: opening and closing the device, the feeder thread · voices and clips (buffers,
// streams, queues, refills) · playback positions · the AudioBackend operations (play, pause,
// resume, stop, seek, loop, volume, queries).

namespace platform::sdl {
namespace {

// The feeder tops up the queues this often; a queue holds about 190 ms, so a late wake-up or a
// slow decode has plenty of room before the device runs dry.
constexpr std::chrono::milliseconds kFeedInterval{5};

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

// An early return destroys the half-built backend; the destructor copes because it checks the
// thread, the context and the device separately.
std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(std::string* error) {
    std::unique_ptr<OpenAlAudioBackend> backend(new OpenAlAudioBackend());
    backend->device_ = alcOpenDevice(nullptr);
    if (backend->device_ == nullptr) {
        if (error != nullptr) *error = "no audio device opens";
        return nullptr;
    }
    // The full name tells outputs apart (headphones from speakers) where the library lists them.
    const bool allNames = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    if (const ALCchar* name =
            alcGetString(backend->device_, allNames ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER)) {
        backend->deviceName_ = name;
    }
    backend->context_ = alcCreateContext(backend->device_, nullptr);
    if (backend->context_ == nullptr || alcMakeContextCurrent(backend->context_) == ALC_FALSE) {
        if (error != nullptr) *error = "the audio device gives no context";
        return nullptr;
    }
    // Without the extension the pointer stays null, and PlaybackPosition reports a latency of 0.
    if (alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
        backend->getSourcei64v_ = reinterpret_cast<GetSourcei64v>(alGetProcAddress("alGetSourcei64vSOFT"));
    }
    // Started last, once everything the thread uses is in place. The raw pointer stays good when
    // the unique_ptr moves, and the destructor joins the thread before the object goes.
    backend->feeder_ = std::thread([raw = backend.get()] { raw->Feed(); });
    return backend;
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    if (feeder_.joinable()) {
        {
            // Set under the lock so the feeder cannot miss it between testing the flag and going
            // to sleep. The lock must be released before the join, since the feeder needs it to
            // wake up and leave.
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        feeder_.join();
    }
    voices_.ForEachLive([this](Voice& voice) {
        ReleaseClip(voice);
        alDeleteSources(1, &voice.source);
    });
    // The sources and buffers above needed the context, and the device can be closed only once its
    // context is gone.
    if (context_ != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_ != nullptr) alcCloseDevice(device_);
}

// The lock is released only during the wait, so decoding in Refill holds up other calls for a
// moment. Paused and stopped voices are skipped, and their queues stay as they are.
void OpenAlAudioBackend::Feed() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        wake_.wait_for(lock, kFeedInterval, [this] { return quit_; });
        voices_.ForEachLive([this](Voice& voice) {
            if (voice.stream && voice.state == State::Playing) Refill(voice);
        });
    }
}

engine::AudioVoiceId OpenAlAudioBackend::CreateVoice() {
    const std::lock_guard lock(mutex_);
    ALuint source = 0;
    // Clears any older error, so that the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return {};
    // A song's loudness gain may lift it above 1; OpenAL caps a source's gain at 1 unless told.
    alSourcef(source, AL_MAX_GAIN, engine::kMaxVoiceGain);
    // The slot is taken only after the source exists, so a failure leaves no live voice without a
    // source.
    const engine::AudioVoiceId id = voices_.Acquire();
    voices_.Find(id)->source = source;
    return id;
}

// Stops, detaches, then deletes, in that order: OpenAL refuses to delete a buffer still attached
// to a source. The source, loop flag and volume survive for the next clip; the play state is left
// to the caller.
void OpenAlAudioBackend::ReleaseClip(Voice& voice) {
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    if (voice.buffer != 0) alDeleteBuffers(1, &voice.buffer);
    if (voice.lead != 0) alDeleteBuffers(1, &voice.lead);
    voice.buffer = 0;
    voice.lead = 0;
    voice.leadQueued = false;
    if (voice.stream) {
        alDeleteBuffers(kStreamBuffers, voice.stream->buffers.data());
        voice.stream.reset();
    }
    voice.clip.reset();
}

void OpenAlAudioBackend::DestroyVoice(engine::AudioVoiceId id) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    ReleaseClip(*voice);
    alDeleteSources(1, &voice->source);
    voices_.Release(id);
}

// Needs a positive channel count and frequency, which SetClip checks first. Samples left over
// after the last whole frame are dropped: 601 samples in 6 channels make 100 frames, each averaged
// to one mono sample.
void OpenAlAudioBackend::LoadBuffer(Voice& voice) {
    const engine::AudioClip& c = *voice.clip;
    // Mono and stereo go as they are; more channels are mixed down to mono.
    const int outChannels = c.channels <= 2 ? c.channels : 1;
    const auto channels = static_cast<std::size_t>(c.channels);
    const std::size_t frames = c.samples.size() / channels;
    scratch_.resize(frames * static_cast<std::size_t>(outChannels));
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t ch = 0; ch < static_cast<std::size_t>(outChannels); ++ch) {
            float value = 0;
            if (outChannels == c.channels) {
                value = c.samples[f * channels + ch];
            } else {
                for (std::size_t k = 0; k < channels; ++k) value += c.samples[f * channels + k];
                value /= static_cast<float>(c.channels);
            }
            // Clamping keeps loud samples inside 16 bits, where they would otherwise wrap around.
            // The scale is symmetric: 1 gives 32767 and -1 gives -32767.
            scratch_[f * static_cast<std::size_t>(outChannels) + ch] =
                static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0F, 1.0F) * 32767.0F));
        }
    }
    alGenBuffers(1, &voice.buffer);
    alBufferData(voice.buffer, FormatOf(outChannels), scratch_.data(),
                 static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), c.frequency);
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));
    // Short clips (sound effects) get a lead of silence, made now so that a delayed start
    // allocates nothing; songs and loops never start delayed.
    constexpr double kLeadForClipsUnderSeconds = 5.0;
    if (static_cast<double>(frames) < kLeadForClipsUnderSeconds * c.frequency) {
        voice.leadFrames = static_cast<ALint>(std::lround(kMaxPlayDelaySeconds * c.frequency));
        // The silence has the clip's channel count and frequency because buffers in one OpenAL
        // queue must share a format.
        scratch_.assign(static_cast<std::size_t>(voice.leadFrames) * static_cast<std::size_t>(outChannels), 0);
        alGenBuffers(1, &voice.lead);
        alBufferData(voice.lead, FormatOf(outChannels), scratch_.data(),
                     static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), c.frequency);
    }
    // alBufferData has copied the samples, so the memory is given back instead of staying as large
    // as the longest clip loaded.
    scratch_.clear();
    scratch_.shrink_to_fit();
}

void OpenAlAudioBackend::UnqueueLead(Voice& voice) {
    if (!voice.leadQueued) return;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));  // drops the queue
    // PlayIn turns looping off and SetLoop leaves the source alone while the lead is queued, so
    // the voice's wish is applied here.
    alSourcei(voice.source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    voice.leadQueued = false;
}

void OpenAlAudioBackend::OpenStream(Voice& voice) {
    // The clip was checked when it was made; a file that went away since plays as silence, said.
    std::string error;
    std::unique_ptr<engine::AudioStream> decoder = engine::AudioStream::Open(voice.clip->streamFile, &error);
    if (!decoder) {
        engine::LogError("audio: " + error);
        return;
    }
    auto stream = std::make_unique<Stream>();
    stream->decoder = std::move(decoder);
    alGenBuffers(kStreamBuffers, stream->buffers.data());
    // All buffers begin idle; nothing is decoded until StartStreamAt calls Refill. The sample
    // storage holds one buffer's worth, 4096 values for stereo, and is reused for each read.
    stream->idle = stream->buffers;
    stream->idleCount = kStreamBuffers;
    stream->pcm.resize(static_cast<std::size_t>(kStreamBufferFrames * stream->decoder->channels()));
    voice.stream = std::move(stream);
}

void OpenAlAudioBackend::SetClip(engine::AudioVoiceId id, std::shared_ptr<const engine::AudioClip> clip) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    ReleaseClip(*voice);
    voice->state = State::Stopped;
    voice->stoppedAt = 0;
    voice->clip = std::move(clip);
    // Such a clip stays attached but gets neither buffer nor stream, which also keeps LoadBuffer
    // from dividing by zero.
    if (voice->clip == nullptr || voice->clip->channels <= 0 || voice->clip->frequency <= 0) return;
    if (voice->clip->streamed()) {
        OpenStream(*voice);
    } else if (!voice->clip->samples.empty()) {
        LoadBuffer(*voice);
    }
}

// Once the source is stopped and detached, none of its buffers is in use, so the idle list is
// simply rebuilt from the full set.
void OpenAlAudioBackend::DropQueue(Voice& voice) {
    Stream& s = *voice.stream;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);  // unqueues everything
    s.idle = s.buffers;
    s.idleCount = kStreamBuffers;
    s.head = 0;
    s.queued = 0;
}

// Used for both starting and seeking. With play false the state is kept: a playing voice is
// started again by Refill, while a paused one gets a full queue and stays silent until Resume. The
// state is set before Refill because Refill acts on it.
void OpenAlAudioBackend::StartStreamAt(Voice& voice, std::int64_t frame, bool play) {
    DropQueue(voice);
    voice.stream->ended = false;
    voice.stream->damagedAt = -1;
    voice.stream->damageTold = false;
    // If the decoder cannot reach the frame, playing starts from the beginning.
    if (!voice.stream->decoder->Seek(frame)) voice.stream->decoder->Seek(0);
    voice.state = play ? State::Playing : voice.state;
    Refill(voice);
}

// Takes back played buffers, decodes into the idle ones, then makes the source match the voice's
// state. Taking back comes first because a source that ran dry would otherwise replay its old
// buffers when started again.
void OpenAlAudioBackend::Refill(Voice& voice) {
    Stream& s = *voice.stream;
    engine::AudioStream& decoder = *s.decoder;
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && s.queued > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(voice.source, 1, &buffer);
        s.idle[static_cast<std::size_t>(s.idleCount++)] = buffer;
        // OpenAL returns the oldest buffer first, so the ring moves with it: with head 3 and 2
        // queued, slots 3 and 0 are in use; after one is returned, head is 0 and 1 is queued.
        s.head = (s.head + 1) % kStreamBuffers;
        --s.queued;
    }
    while (s.idleCount > 0 && !s.ended) {
        // Noted before Read moves the decoder on, as this is the clip frame the buffer will start
        // at.
        const std::int64_t start = decoder.position();
        const std::int64_t frames = decoder.Read(s.pcm);
        // Rewinding needs start above 0, so a stream that yields nothing from its first frame ends
        // instead of looping here forever. Damage also ends it, even when the voice loops.
        if (frames == 0) {
            // A looping song goes on from its first frame in the next buffer.
            if (voice.loop && !decoder.damaged() && start > 0 && decoder.Seek(0)) continue;
            s.ended = true;
            s.damagedAt = decoder.damaged() ? start : -1;
            break;
        }
        const ALuint buffer = s.idle[static_cast<std::size_t>(--s.idleCount)];
        alBufferData(
            buffer, FormatOf(decoder.channels()), s.pcm.data(),
            static_cast<ALsizei>(frames * decoder.channels() * static_cast<std::int64_t>(sizeof(std::int16_t))),
            decoder.frequency());
        alSourceQueueBuffers(voice.source, 1, &buffer);
        const auto slot = static_cast<std::size_t>((s.head + s.queued) % kStreamBuffers);
        s.startFrame[slot] = start;
        s.frameCount[slot] = frames;
        ++s.queued;
    }
    // A paused voice may have its queue filled, but its source is not started.
    if (voice.state != State::Playing) return;
    ALint state = 0;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    // A source that is not playing has either not started or run dry. The voice counts as finished
    // only when the decoder has ended and no buffer is left in the queue.
    if (s.queued > 0) {
        alSourcePlay(voice.source);  // the start, or going on after the device ran dry
    } else if (s.ended) {
        voice.state = State::Stopped;  // played out to the end
        voice.stoppedAt = 0;
        s.ended = false;
        decoder.Seek(0);
    }
}

// Walks the queue from its oldest buffer, because the source's offset counts from there. If the
// queue holds 1000 frames from 99000 and then 2048 from 0, offset 500 is frame 99500 and offset
// 1500 is frame 500 after the loop.
std::int64_t OpenAlAudioBackend::StreamFrame(const Voice& voice, std::int64_t offsetInQueue) const {
    const Stream& s = *voice.stream;
    // With nothing queued the decoder's own position serves; the remainder turns the very end into
    // 0, and the minimum of 1 avoids dividing by zero.
    if (s.queued == 0) return s.decoder->position() % std::max<std::int64_t>(1, s.decoder->frames());
    std::int64_t offset = std::max<std::int64_t>(0, offsetInQueue);
    for (int k = 0; k < s.queued; ++k) {
        const auto slot = static_cast<std::size_t>((s.head + k) % kStreamBuffers);
        if (offset < s.frameCount[slot]) return s.startFrame[slot] + offset;
        offset -= s.frameCount[slot];
    }
    const auto last = static_cast<std::size_t>((s.head + s.queued - 1) % kStreamBuffers);
    return s.startFrame[last] + s.frameCount[last];
}

// Time spent in the lead counts as 0: with a lead of 9600 frames at 48000 Hz, offset 9000 gives 0
// s and offset 14400 gives 0.1 s.
double OpenAlAudioBackend::SecondsOf(const Voice& voice, ALint sampleOffset) const {
    const double frequency = std::max(1, voice.clip != nullptr ? voice.clip->frequency : 1);
    const std::int64_t frame = voice.stream       ? StreamFrame(voice, sampleOffset)
                               : voice.leadQueued ? std::max<ALint>(0, sampleOffset - voice.leadFrames)
                                                  : sampleOffset;
    return static_cast<double>(frame) / frequency;
}

void OpenAlAudioBackend::Play(engine::AudioVoiceId id) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    // Only a stopped voice starts from a position stored by Seek; a playing or paused one starts
    // over from 0.
    const double start = voice->state == State::Stopped ? voice->stoppedAt : 0;
    voice->stoppedAt = 0;
    if (voice->stream) {
        voice->state = State::Playing;
        StartStreamAt(*voice, std::llround(start * voice->clip->frequency), true);
        return;
    }
    UnqueueLead(*voice);
    alSourceStop(voice->source);
    alSourceRewind(voice->source);
    voice->state = State::Playing;
    if (voice->buffer == 0) return;
    // Set after the rewind, which would reset it, and before the play call. A stored 1.5 s at
    // 44100 Hz becomes frame 66150.
    if (start > 0)
        alSourcei(voice->source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::llround(start * voice->clip->frequency)));
    alSourcePlay(voice->source);
}

void OpenAlAudioBackend::PlayIn(engine::AudioVoiceId id, double delaySeconds) {
    {
        const std::lock_guard lock(mutex_);
        Voice* voice = Find(id);
        if (voice == nullptr) return;
        // A longer delay is cut to what the lead can hold. With a lead of 9600 frames at 48000 Hz,
        // a delay of 0.05 s is 2400 frames, so the source starts at 7200 and 2400 frames of
        // silence remain.
        const auto delayFrames = static_cast<ALint>(
            std::llround(std::clamp(delaySeconds, 0.0, kMaxPlayDelaySeconds) * std::max(1, voice->clip->frequency)));
        if (!voice->stream && !voice->loop && voice->lead != 0 && voice->buffer != 0 && delayFrames > 0) {
            alSourceStop(voice->source);
            alSourcei(voice->source, AL_BUFFER, 0);
            alSourcei(voice->source, AL_LOOPING, AL_FALSE);
            const std::array<ALuint, 2> queue{voice->lead, voice->buffer};
            alSourceQueueBuffers(voice->source, 2, queue.data());
            // Started inside the lead, the clip's first sample comes delayFrames after the start.
            alSourcei(voice->source, AL_SAMPLE_OFFSET, std::max<ALint>(0, voice->leadFrames - delayFrames));
            voice->leadQueued = true;
            // This path begins at the clip's first sample, so a position stored by an earlier Seek
            // is dropped.
            voice->stoppedAt = 0;
            voice->state = State::Playing;
            alSourcePlay(voice->source);
            return;
        }
    }
    // Reached for streams, loops, clips without a lead and zero delays. The inner block has
    // released the lock by now; Play takes it again, and doing so while it was held would
    // deadlock.
    Play(id);
}

void OpenAlAudioBackend::Pause(engine::AudioVoiceId id) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr || voice->state != State::Playing) return;
    alSourcePause(voice->source);
    voice->state = State::Paused;
}

void OpenAlAudioBackend::Resume(engine::AudioVoiceId id) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr || voice->state != State::Paused) return;
    voice->state = State::Playing;
    // A stream resumes through Refill because a seek during the pause leaves its source stopped,
    // not paused. A decoded clip just continues from its paused offset.
    if (voice->stream) {
        Refill(*voice);
    } else if (voice->buffer != 0) {
        alSourcePlay(voice->source);
    }
}

void OpenAlAudioBackend::Stop(engine::AudioVoiceId id) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    if (voice->stream) {
        // The decoder stays where it was; StartStreamAt moves it before the next start.
        DropQueue(*voice);
        voice->stream->ended = false;
    } else {
        UnqueueLead(*voice);
        alSourceStop(voice->source);
        alSourceRewind(voice->source);
    }
    voice->state = State::Stopped;
    voice->stoppedAt = 0;
}

void OpenAlAudioBackend::Seek(engine::AudioVoiceId id, double seconds) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    const double length = voice->clip != nullptr ? voice->clip->length() : 0;
    // NaN would pass through clamp, so anything not finite, infinity included, goes to the start.
    const double to = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
    // A stopped voice only remembers the position; Play uses it later.
    if (voice->state == State::Stopped) {
        voice->stoppedAt = to;
    } else if (voice->stream) {
        StartStreamAt(*voice, std::llround(to * voice->clip->frequency), false);
    } else if (voice->buffer != 0) {
        // The source's offset includes the lead, so it is added: 0.5 s at 48000 Hz behind 9600
        // lead frames is offset 33600, which also skips any silence left.
        const ALint lead = voice->leadQueued ? voice->leadFrames : 0;
        alSourcei(voice->source, AL_SAMPLE_OFFSET,
                  lead + static_cast<ALint>(std::llround(to * voice->clip->frequency)));
    }
}

void OpenAlAudioBackend::SetLoop(engine::AudioVoiceId id, bool loop) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    voice->loop = loop;
    // A streamed clip loops by feeding its start again; the source itself never loops.
    if (voice->stream) {
        // Lets a song whose tail is still queued wrap: the next Refill reads again, gets no frames
        // and rewinds. Turning the loop off takes effect when the decoder next reaches the end.
        if (loop) voice->stream->ended = false;
    } else if (!voice->leadQueued) {  // a queue with its lead must not loop the lead
        alSourcei(voice->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlAudioBackend::SetVolume(engine::AudioVoiceId id, float volume) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(id);
    if (voice == nullptr) return;
    // The clamped value is stored, so Volume returns what the source was given.
    voice->volume = std::clamp(volume, 0.0F, engine::kMaxVoiceGain);
    alSourcef(voice->source, AL_GAIN, voice->volume);
}

// Answers from the voice's state, so a stream that briefly runs dry still counts as playing, and a
// finished decoded clip does until the next Advance.
bool OpenAlAudioBackend::IsPlaying(engine::AudioVoiceId id) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Playing;
}

bool OpenAlAudioBackend::IsPaused(engine::AudioVoiceId id) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    return voice != nullptr && voice->state == State::Paused;
}

double OpenAlAudioBackend::Position(engine::AudioVoiceId id) const { return PlaybackPosition(id).seconds; }

// The lock covers both reading the offset and converting it; a refill in between would move the
// head of the queue and shift the result.
engine::AudioBackend::PlaybackPoint OpenAlAudioBackend::PlaybackPosition(engine::AudioVoiceId id) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    if (voice == nullptr) return {};
    if (voice->state == State::Stopped) return {voice->stoppedAt, 0.0};
    if (getSourcei64v_ != nullptr) {
        std::int64_t values[2] = {0, 0};  // sample offset in 32.32 fixed point, latency in ns
        getSourcei64v_(voice->source, AL_SAMPLE_OFFSET_LATENCY_SOFT, values);
        // The shift drops the fraction, so 10.5 frames become 10. A latency of 20000000 ns comes
        // out as 0.02 s.
        const auto sample = static_cast<ALint>(values[0] >> 32);
        return {SecondsOf(*voice, sample), static_cast<double>(values[1]) * 1e-9};
    }
    ALint sample = 0;
    alGetSourcei(voice->source, AL_SAMPLE_OFFSET, &sample);
    return {SecondsOf(*voice, sample), 0.0};
}

bool OpenAlAudioBackend::IsLooping(engine::AudioVoiceId id) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    return voice != nullptr && voice->loop;
}

float OpenAlAudioBackend::Volume(engine::AudioVoiceId id) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(id);
    return voice != nullptr ? voice->volume : 0.0F;
}

void OpenAlAudioBackend::Advance(double /*seconds*/) {
    // Streamed voices are looked after by the feeder; a decoded clip only needs its end noticed.
    const std::lock_guard lock(mutex_);
    voices_.ForEachLive([](Voice& voice) {
        // Logging stays on the main thread: a song that damage ended early is told here, once.
        if (voice.stream && voice.stream->damagedAt >= 0 && !voice.stream->damageTold) {
            // StartStreamAt clears this flag, so a later start can report damage again. The check
            // ignores the play state because the feeder may already have stopped the voice. The
            // time is in whole seconds: frame 100000 at 44100 Hz reads as 2 s.
            voice.stream->damageTold = true;
            engine::LogError("audio: " + voice.clip->streamFile.string() + ": damaged stream, playing stopped at " +
                             std::to_string(voice.stream->damagedAt / std::max(1, voice.clip->frequency)) + " s");
        }
        // Streamed voices have no single buffer, so they leave here; Refill decides when they end.
        if (voice.state != State::Playing || voice.buffer == 0) return;
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            voice.state = State::Stopped;
            voice.stoppedAt = 0;
        }
    });
}

}  // namespace platform::sdl
