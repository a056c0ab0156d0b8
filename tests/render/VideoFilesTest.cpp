// `--video`: a short tour encoded to each container and read back with libavformat
// and libavcodec (frame count, size, duration, pixel format, colour tags), one decoded
// frame compared with the renderer's own (the PNG frame of the same run); requests
// refused before the tour starts (exit 2, one line, no trace, no file).
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "Commands.h"
#include "ImageCompare.h"
#include "render/ImageFiles.h"
#include "TestFiles.h"

namespace {

using ryxtour::PictureRequest;
using ryxtour::render::Image;

// One part, orbit tour at 320x240, ended after 2 s: 30 frames at 15 fps.
std::string Scenario() {
  const std::string path = ProcessTempPath("video-scenario.json");
  std::ofstream(path) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "bag", "kind": "bag",
               "children": [{"name": "part", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                             "material": {"color": [0.9, 0.3, 0.1]},
                             "sphere": {"center": [0, 0, 0], "radius": 1}}]}],
    "tour": {"paths": [["bag", "part"]]}})";
  return path;
}

ryxtour::RunRequest Until(const std::string& trace, const PictureRequest& pictures,
                        double until) {
  ryxtour::RunRequest run(trace);
  run.timing.hasUntil = true;
  run.timing.untilSeconds = until;
  run.pictures = pictures;
  return run;
}

// What libavformat and libavcodec read back of a video.
struct ReadBack {
  std::string error;
  std::string codec;
  int width = 0, height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
  double seconds = 0;  // the container's duration
  double fps = 0;
  long frames = 0;     // decoded
  Image frame;         // the decoded frame asked for, as RGB
};

// Decodes every frame of `path`; keeps frame `keep` as RGB (BT.709, limited range).
ReadBack Read(const std::string& path, long keep) {
  ReadBack r;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    r.error = "libavformat cannot open it";
    return r;
  }
  const int index = avformat_find_stream_info(format, nullptr) >= 0
                        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                        : -1;
  if (index < 0) {
    r.error = "no video stream";
    avformat_close_input(&format);
    return r;
  }
  const AVStream* stream = format->streams[index];
  const AVCodecParameters* p = stream->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
  r.codec = avcodec_get_name(p->codec_id);
  r.width = p->width;
  r.height = p->height;
  r.format = static_cast<AVPixelFormat>(p->format);
  r.range = p->color_range;
  r.space = p->color_space;
  r.seconds = format->duration > 0 ? format->duration / double(AV_TIME_BASE) : 0;
  r.fps = av_q2d(stream->avg_frame_rate);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, p);
  if (decoder == nullptr || avcodec_open2(codec, decoder, nullptr) < 0) r.error = "no decoder";
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto drain = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      if (r.frames == keep) {
        r.frame = Image(frame->width, frame->height);
        SwsContext* scale = sws_getContext(frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_RGBA,
                                           SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr,
                                           nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scale, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* out[1] = {r.frame.rgba.data()};
        const int stride[1] = {frame->width * 4};
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, out, stride);
        sws_freeContext(scale);
      }
      ++r.frames;
    }
  };
  while (r.error.empty() && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(codec, packet) == 0) drain();
    av_packet_unref(packet);
  }
  if (r.error.empty()) {
    avcodec_send_packet(codec, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return r;
}

// Files left in the temporary folder whose names start with `prefix` (a temporary
// name of the writer is ".NAME...").
int FilesStartingWith(const std::string& prefix) {
  int count = 0;
  DIR* dir = opendir(::testing::TempDir().c_str());
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir))
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) ++count;
  closedir(dir);
  return count;
}

struct Container {
  const char* name;
  const char* extension;
  const char* codec;  // as libavcodec names it; "" when either of two may be used
};
void PrintTo(const Container& c, std::ostream* os) {
  *os << c.name;
}
const Container kContainers[] = {
    {"Mp4", ".mp4", "h264"},
    {"Matroska", ".mkv", "h264"},
    {"WebM", ".webm", ""},  // VP9, or AV1 where libavcodec has no VP9 encoder
};

class VideoOfTour : public ::testing::TestWithParam<Container> {};

TEST_P(VideoOfTour, ReadsBackAsTheRenderedFrames) {
  const Container& c = GetParam();
  const std::string dir = ProcessTempPath(std::string("video-frames-") + c.name);
  std::system(("rm -rf '" + dir + "'").c_str());
  const std::string name = ProcessTempPath("tour") + c.extension;
  std::remove(name.c_str());
  PictureRequest request;
  request.options.pngDir = dir;
  request.size = "320x240";
  request.videoPath = name;
  ::testing::internal::CaptureStdout();
  const int status = ryxtour::RunCommand(Scenario(), Until("", request, 2.0));
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, ryxtour::kExitOk);

  // As many frames as the PNG frames of the same run (0 to 2 s at 15 fps).
  long frames = 0;
  for (char png[32]; std::snprintf(png, sizeof png, "/frame-%05ld.png", frames),
                     Exists(dir + png);)
    ++frames;
  ASSERT_GE(frames, 30);
  constexpr long kCompared = 20;
  const ReadBack video = Read(name, kCompared);
  ASSERT_EQ(video.error, "");
  if (c.codec[0] != '\0') {
    EXPECT_EQ(video.codec, c.codec);
  } else {
    EXPECT_TRUE(video.codec == "vp9" || video.codec == "av1") << video.codec;
  }
  EXPECT_EQ(video.width, 320);
  EXPECT_EQ(video.height, 240);
  EXPECT_EQ(video.format, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(video.range, AVCOL_RANGE_MPEG);
  EXPECT_EQ(video.space, AVCOL_SPC_BT709);
  EXPECT_EQ(video.frames, frames);
  EXPECT_NEAR(video.fps, 15.0, 1e-6);
  EXPECT_NEAR(video.seconds, frames / 15.0, 1 / 15.0);

  Image rendered;
  std::string error;
  char frameName[32];
  std::snprintf(frameName, sizeof frameName, "/frame-%05ld.png", kCompared);
  ASSERT_TRUE(ryxtour::render::ReadPng(dir + frameName, &rendered, &error)) << error;
  // Encoded at the default quality, the frame is the rendered one within what H.264 or
  // VP9 lose at CRF 23; colours of the wrong range or matrix fall below the bound.
  EXPECT_GT(ryxtest::Psnr(video.frame, rendered), 32.0);
  EXPECT_GT(ryxtest::Ssim(video.frame, rendered), 0.95);
  EXPECT_EQ(FilesStartingWith(".ryx-" + std::to_string(getpid()) + "-tour"), 0)
      << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoOfTour, ::testing::ValuesIn(kContainers),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadVideo {
  const char* name;
  const char* path;  // relative to the temporary directory unless absolute
  const char* size;
  int quality;
  const char* says;
};
void PrintTo(const BadVideo& c, std::ostream* os) {
  *os << c.name;
}
const BadVideo kBadVideos[] = {
    {"UnknownExtension", "tour.avi", "", 23, "names no video container"},
    {"NoExtension", "tour", "", 23, "names no video container"},
    {"MissingFolder", "/nonexistent/dir/tour.mp4", "", 23, "there is no folder"},
    {"IsADirectory", "dir.mp4", "", 23, "is a directory"},
    {"OddWidth", "tour.mp4", "321x240", 23, "odd side"},
    {"OddHeight", "tour.webm", "320x241", 23, "odd side"},
    {"QualityAboveScale", "tour.mp4", "", 52, "quality 52 is out of range"},
    {"QualityNegative", "tour.mkv", "", -1, "out of range"},
    {"SizeOutOfRange", "tour.mp4", "0x0", 23, "out of range"},
};

class RefusedVideo : public ::testing::TestWithParam<BadVideo> {};

TEST_P(RefusedVideo, ExitsTwoBeforeTheTourStarts) {
  const BadVideo& c = GetParam();
  // A name of the refusals' own, removed first: a video an earlier test wrote under the
  // same name would pass for one this request left behind.
  const std::string path =
      c.path[0] == '/' ? c.path : ProcessTempPath(std::string("refused-") + c.path);
  if (std::string(c.name) != "IsADirectory") std::remove(path.c_str());
  if (std::string(c.name) == "IsADirectory") std::system(("mkdir -p '" + path + "'").c_str());
  PictureRequest request;
  request.videoPath = path;
  request.size = c.size;
  request.quality = c.quality;
  const std::string trace = ProcessTempPath("refused-video.jsonl");
  std::remove(trace.c_str());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ryxtour::RunCommand(Scenario(), Until(trace, request, 1.0)), ryxtour::kExitBadInput);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_FALSE(Exists(trace));
  if (std::string(c.name) != "IsADirectory") {
    EXPECT_FALSE(Exists(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedVideo, ::testing::ValuesIn(kBadVideos),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
