// Video files through FFmpeg's libraries (libavformat, libavcodec, libswscale): the
// container from the file's extension, .mp4 (H.264 through libx264, moov atom first
// for streaming), .mkv (H.264) or .webm (VP9 through libvpx, AV1 through SVT-AV1 when
// this libavcodec has no VP9 encoder). Pictures are turned into 4:2:0 YUV of BT.709,
// limited range, and tagged so; the frame rate is constant (a picture shown for
// several frame times is encoded that many times, which costs the encoder next to
// nothing). The file is written under a temporary name and renamed when complete.
#pragma once

#include <memory>
#include <string>

#include "render/FrameSink.h"

namespace ryxtour {

// --quality: a CRF scale as x264's, 0 (lossless) to 51 (worst), 23 by default; VP9 and
// AV1 read it on their own 0 to 63 scale (times 63/51).
constexpr int kDefaultVideoQuality = 23;
constexpr int kMaxVideoQuality = 51;

// Why a video of `width` × `height` cannot be written to `path`, or empty: an
// extension other than .mp4, .mkv, .webm; a side that is odd (4:2:0 needs even ones);
// a quality out of range; no encoder for the container in this libavcodec (naming the
// package to install); a path in a missing folder, a directory, or not writable.
// Makes nothing on disk.
std::string CheckVideo(const std::string& path, int width, int height, int quality);

class VideoWriter : public render::FrameSink {
 public:
  // Opens the encoder and the temporary file; null with `error` saying why.
  static std::unique_ptr<VideoWriter> Open(const std::string& path, int width, int height,
                                           double fps, int quality, std::string* error);
  // Without Close, the temporary file is removed: no video is left.
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Add(const render::Image& image, int frames, std::string* error) override;
  // Flushes the encoder, writes the index and renames the file to its name.
  bool Close(std::string* error) override;

  // "libx264" and the like.
  const std::string& EncoderName() const;

 private:
  VideoWriter() = default;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ryxtour
