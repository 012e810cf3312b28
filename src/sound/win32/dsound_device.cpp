// The player's device on Windows: DirectSound itself.
#include "platform/win32/resources_win32.h"
#include "sound/sound_device.h"  // before dsound.h, which defines the same names as macros

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

namespace sound {
namespace {

// Adapts one IDirectSoundBuffer to the player's SoundBuffer interface. It holds one reference,
// given up in the destructor, so the pointer it is given must not be null and must not be released
// by anyone else.
class DirectSoundBuffer final : public SoundBuffer {
 public:
  explicit DirectSoundBuffer(IDirectSoundBuffer* buffer) : buffer_(buffer) {}
  ~DirectSoundBuffer() override { buffer_->Release(); }

  // With DSBLOCK_ENTIREBUFFER the offset and size arguments are ignored and the whole buffer comes
  // back as one region, which is why the second region pointers are null. The byte count is copied
  // out whatever the result, so it stays 0 when Lock leaves it unset.
  SoundResult LockEntireBuffer(void** region, std::uint32_t* regionBytes) override {
    DWORD bytes = 0;
    const HRESULT result = buffer_->Lock(0, 0, region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    *regionBytes = bytes;
    return result;
  }
  SoundResult Unlock(void* region, std::uint32_t regionBytes) override {
    return buffer_->Unlock(region, regionBytes, nullptr, 0);
  }
  SoundResult Restore() override { return buffer_->Restore(); }
  SoundResult Play(std::uint32_t flags) override { return buffer_->Play(0, 0, flags); }
  SoundResult Stop() override { return buffer_->Stop(); }
  SoundResult SetCurrentPosition(std::uint32_t position) override {
    return buffer_->SetCurrentPosition(position);
  }
  // Both cursors are copied into the caller's fields whatever the result: on failure they are 0
  // unless DirectSound wrote them.
  SoundResult GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) override {
    DWORD playCursor = 0;
    DWORD writeCursor = 0;
    const HRESULT result = buffer_->GetCurrentPosition(&playCursor, &writeCursor);
    *play = playCursor;
    *write = writeCursor;
    return result;
  }

 private:
  IDirectSoundBuffer* buffer_;
};

// Holds one IDirectSound reference, released in the destructor; each buffer it creates is wrapped
// in a DirectSoundBuffer that owns a reference of its own.
class DirectSoundDevice final : public SoundDevice {
 public:
  explicit DirectSoundDevice(IDirectSound* device) : device_(device) {}
  ~DirectSoundDevice() override { device_->Release(); }

  SoundResult SetCooperativeLevel(NativeWindow owner, std::uint32_t level) override {
    return device_->SetCooperativeLevel(reinterpret_cast<HWND>(owner), level);
  }

  // On failure the caller's pointer is emptied. A success code that still yields no buffer is
  // reported as DSERR_GENERIC, so the result alone tells whether a buffer came back.
  SoundResult CreateSoundBuffer(const BufferDescription& description,
                                std::unique_ptr<SoundBuffer>* buffer) override {
    DSBUFFERDESC desc;
    // Clears the fields the player's description has no counterpart for, such as the reserved word
    // and the 3D algorithm GUID.
    ZeroMemory(&desc, sizeof desc);
    // The player describes the buffer as 32-bit Windows lays it out; a 64-bit build's
    // DirectSound wants its own size there. Any other size goes through, to be refused.
    desc.dwSize = description.size == kBufferDescriptionSize ? sizeof desc : description.size;
    desc.dwFlags = description.flags;
    desc.dwBufferBytes = description.bufferBytes;
    // The format bytes stay the caller's; const is cast away only because the DirectSound field is
    // not const, and they must stay valid for this call.
    desc.lpwfxFormat = reinterpret_cast<WAVEFORMATEX*>(const_cast<std::uint8_t*>(description.format));
    IDirectSoundBuffer* created = nullptr;
    const HRESULT result = device_->CreateSoundBuffer(&desc, &created, nullptr);
    if (FAILED(result) || created == nullptr) {
      buffer->reset();
      return FAILED(result) ? result : DSERR_GENERIC;
    }
    // The new buffer's reference passes to the wrapper, which releases it when the caller drops
    // the buffer.
    buffer->reset(new DirectSoundBuffer(created));
    return result;
  }

 private:
  IDirectSound* device_;
};

// The size DirectSound checks in dwSize: 36 bytes on 32-bit Windows, 40 with 64-bit pointers.
static_assert(sizeof(DSBUFFERDESC) == (sizeof(void*) == 8 ? 40 : 36), "the buffer description of DirectSound");

}  // namespace

// A null GUID selects the default playback device. Only DS_OK counts as success here, stricter
// than the FAILED test used for buffers, and a null device with DS_OK still becomes DSERR_GENERIC.
SoundResult CreatePlatformDevice(std::unique_ptr<SoundDevice>* device) {
  IDirectSound* created = nullptr;
  const HRESULT result = DirectSoundCreate(nullptr, &created, nullptr);
  if (result != DS_OK || created == nullptr) {
    device->reset();
    return result != DS_OK ? result : DSERR_GENERIC;
  }
  device->reset(new DirectSoundDevice(created));
  return result;
}

// Wave sounds are looked up among the executable's resources of type WAVE; the lookup's result and
// data pass straight through.
bool FindNamedWaveResource(const char* name, platform::ResourceData* out) {
  return platform::FindNamedResourceData(name, "WAVE", out);
}

}  // namespace sound
