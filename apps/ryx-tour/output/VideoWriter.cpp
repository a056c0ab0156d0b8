/*
 * Encodes RGBA pictures into a constant-rate video with FFmpeg. Open runs CheckVideo, then builds
 * the muxer, encoder, stream, header and colour converter inside one State. Add converts a picture
 * into State's single reusable frame and passes it to Encode, which hands finished packets to the
 * muxer. Close drains the encoder, ends the file and commits the PendingFile. A failure sets a
 * flag in State that makes later Add calls fail and Close discard the output.
 */
#include "output/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "render/PendingFile.h"

namespace ryxtour {
namespace {

struct Container {
  const char* extension;
  const char* format;                 // libavformat's muxer
  const char* encoders[2];            // in order of preference
  const char* what;                   // for messages
};
const Container kContainers[] = {
    {".mp4", "mp4", {"libx264", nullptr}, "H.264"},
    {".mkv", "matroska", {"libx264", nullptr}, "H.264"},
    {".webm", "webm", {"libvpx-vp9", "libsvtav1"}, "VP9 or AV1"},
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The extension starts at the last dot, but a dot before the last slash belongs to a folder:
// "/a.b/clip" has its dot at 2 and its slash at 4, so it gives null. Case does not matter.
const Container* ContainerOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  const std::string extension = Lower(path.substr(dot));
  for (const Container& c : kContainers)
    if (extension == c.extension) return &c;
  return nullptr;
}

const AVCodec* EncoderOf(const Container& c) {
  for (const char* name : c.encoders)
    if (name != nullptr)
      if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
  return nullptr;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string CheckVideo(const std::string& path, int width, int height, int quality) {
  const Container* c = ContainerOf(path);
  if (c == nullptr)
    return "cannot write the video " + path +
           ": its extension names no video container (.mp4, .mkv or .webm)";
  if (width % 2 != 0 || height % 2 != 0)
    return "the video size " + std::to_string(width) + "x" + std::to_string(height) +
           " has an odd side: a video's width and height must be even (4:2:0 colour)";
  if (quality < 0 || quality > kMaxVideoQuality)
    return "the video quality " + std::to_string(quality) + " is out of range (0 best to " +
           std::to_string(kMaxVideoQuality) + " worst, " + std::to_string(kDefaultVideoQuality) +
           " by default)";
  if (EncoderOf(*c) == nullptr)
    return std::string("cannot write the video ") + path + ": this FFmpeg has no " + c->what +
           " encoder (" + c->encoders[0] +
           "; install Debian's libavcodec59, which brings it, in place of a build without it)";
  if (IsDirectory(path)) return "cannot write the video " + path + ": it is a directory";
  const std::string folder = FolderOf(path);
  if (!IsDirectory(folder))
    return "cannot write the video " + path + ": there is no folder " + folder;
  // Making or renaming an entry takes write and search permission on its folder, so the folder is
  // tested; a file already at `path` is no obstacle here.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write the video " + path + ": " + std::strerror(errno);
  return "";
}

// Owns the FFmpeg objects. The free calls accept null, so a State that Open left half built is
// released the same way. They run before `file` is destroyed, so the output is closed by then.
struct VideoWriter::State {
  explicit State(const std::string& path) : file(path) {}
  ~State() {
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      // avformat_free_context does not close `pb`. After Close it is already null, as avio_closep
      // resets it.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  render::PendingFile file;
  std::string encoder;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t pts = 0;
  bool failed = false;
  bool closed = false;

  std::string Failure(const std::string& what, int code) {
    failed = true;
    return "cannot write the video " + file.Path() + ": " + what +
           (code != 0 ? " (" + AvError(code) + ")" : "");
  }

  // Sends `input` (null: the end) and writes every packet the encoder has ready.
  bool Encode(const AVFrame* input, std::string* error) {
    int code = avcodec_send_frame(codec, input);
    if (code < 0) {
      *error = Failure("the encoder refused a frame", code);
      return false;
    }
    for (;;) {
      code = avcodec_receive_packet(codec, packet);
      // EAGAIN means that more input is needed before the next packet, EOF that draining is
      // complete; neither is a failure.
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
      if (code < 0) {
        *error = Failure("the encoder failed", code);
        return false;
      }
      // avformat_write_header may have picked another time base for the stream: pts 3 at 1/25 s
      // becomes 120 if the stream counts in 1/1000 s.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves `packet` blank for the next round, so no unref is
      // needed.
      code = av_interleaved_write_frame(format, packet);
      if (code < 0) {
        *error = Failure("a frame could not be written", code);
        return false;
      }
    }
  }
};

// The steps depend on their order: encoder flags before avcodec_open2, stream parameters after it,
// the output opened before the header. An early return destroys `w`, and State's destructor frees
// what exists so far.
std::unique_ptr<VideoWriter> VideoWriter::Open(const std::string& path, int width, int height,
                                               double fps, int quality, std::string* error) {
  const std::string problem = CheckVideo(path, width, height, quality);
  if (!problem.empty()) {
    *error = problem;
    return nullptr;
  }
  // The encoders' own statistics and notes would break into the progress bar: only
  // their errors are printed (and every failure is reported as ours too).
  av_log_set_level(AV_LOG_ERROR);
  // CheckVideo found both a container and an encoder, so neither lookup gives null here.
  const Container& c = *ContainerOf(path);
  const AVCodec* encoder = EncoderOf(c);
  std::unique_ptr<VideoWriter> w(new VideoWriter());
  w->state_ = std::make_unique<State>(path);
  State& s = *w->state_;
  s.encoder = encoder->name;
  const auto fail = [&](const std::string& what, int code) {
    *error = s.Failure(what, code);
    return nullptr;
  };
  int code = avformat_alloc_output_context2(&s.format, nullptr, c.format, s.file.TempPath().c_str());
  if (code < 0 || s.format == nullptr) return fail("no " + std::string(c.format) + " muxer", code);
  s.codec = avcodec_alloc_context3(encoder);
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.codec == nullptr || s.frame == nullptr || s.packet == nullptr)
    return fail("out of memory", 0);

  // A fraction with terms up to 1000000: 12.5 fps becomes 25/2, and the time base its inverse,
  // 2/25 s.
  const AVRational rate = av_d2q(fps, 1000000);
  s.codec->width = width;
  s.codec->height = height;
  s.codec->time_base = av_inv_q(rate);
  s.codec->framerate = rate;
  s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // At most about ten seconds between key frames: 250 frames at 25 fps. The floor of 1 matters for
  // rates under 0.05 fps, which would round to 0.
  s.codec->gop_size = std::max(1, static_cast<int>(std::lround(fps * 10)));
  // These tags only describe the pixels; they must agree with the conversion set up at the end of
  // Open, or players show shifted colours.
  s.codec->color_range = AVCOL_RANGE_MPEG;
  s.codec->colorspace = AVCOL_SPC_BT709;
  s.codec->color_primaries = AVCOL_PRI_BT709;
  s.codec->color_trc = AVCOL_TRC_BT709;
  s.codec->thread_count = 0;  // as many as the encoder finds useful
  // Such containers keep the codec's headers once, outside the packets. The encoder has to know
  // before it is opened.
  if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // x264 takes `quality` as it is. For the others 23 becomes 23 × 63 / 51 = 28.4, sent as 28, and
  // 51 becomes 63.
  if (s.encoder == "libx264") {
    av_dict_set_int(&options, "crf", quality, 0);
    av_dict_set(&options, "preset", "medium", 0);
  } else {
    // VP9 and AV1 count their quantiser from 0 to 63.
    av_dict_set_int(&options, "crf", std::lround(quality * 63.0 / kMaxVideoQuality), 0);
    if (s.encoder == "libvpx-vp9") {
      av_dict_set(&options, "b", "0", 0);  // constant quality, no bit rate target
      av_dict_set(&options, "deadline", "good", 0);
      av_dict_set(&options, "cpu-used", "4", 0);
      av_dict_set(&options, "row-mt", "1", 0);
    } else {
      av_dict_set(&options, "preset", "8", 0);
    }
  }
  code = avcodec_open2(s.codec, encoder, &options);
  av_dict_free(&options);
  if (code < 0) return fail("the " + s.encoder + " encoder could not be opened", code);

  s.stream = avformat_new_stream(s.format, nullptr);
  if (s.stream == nullptr) return fail("out of memory", 0);
  s.stream->time_base = s.codec->time_base;
  s.stream->avg_frame_rate = rate;
  code = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
  if (code < 0) return fail("the stream could not be set up", code);

  code = avio_open(&s.format->pb, s.file.TempPath().c_str(), AVIO_FLAG_WRITE);
  if (code < 0) return fail("the file could not be made", code);
  AVDictionary* muxing = nullptr;
  // The index is moved to the front by a second pass during av_write_trailer, so Close does that
  // extra work.
  if (std::strcmp(c.format, "mp4") == 0) av_dict_set(&muxing, "movflags", "+faststart", 0);
  code = avformat_write_header(s.format, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return fail("the header could not be written", code);

  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = width;
  s.frame->height = height;
  s.frame->color_range = AVCOL_RANGE_MPEG;
  s.frame->colorspace = AVCOL_SPC_BT709;
  s.frame->color_primaries = AVCOL_PRI_BT709;
  s.frame->color_trc = AVCOL_TRC_BT709;
  code = av_frame_get_buffer(s.frame, 0);
  if (code < 0) return fail("out of memory", code);
  s.scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (s.scale == nullptr) return fail("no colour conversion to YUV 4:2:0", 0);
  // Full-range RGB in, BT.709 limited-range YUV out.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Without this call swscale would use its default BT.601 coefficients, against the BT.709 tags.
  // The last three values are neutral brightness, contrast and saturation; 1 << 16 is 1.0 in fixed
  // point.
  sws_setColorspaceDetails(s.scale, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  return w;
}

VideoWriter::~VideoWriter() = default;

const std::string& VideoWriter::EncoderName() const {
  return state_->encoder;
}

// Converts the picture once, then encodes it `frames` times with consecutive times: with `pts` at
// 10 and 3 frames, 10, 11 and 12 are sent and 13 is next.
bool VideoWriter::Add(const render::Image& image, int frames, std::string* error) {
  State& s = *state_;
  if (s.failed || s.closed) {
    *error = s.Failure("the video is no longer open", 0);
    return false;
  }
  if (frames <= 0) return true;
  if (image.width != s.codec->width || image.height != s.codec->height) {
    *error = s.Failure("a frame of another size than the video's", 0);
    return false;
  }
  // The encoder may still hold the last frame's buffer.
  int code = av_frame_make_writable(s.frame);
  if (code < 0) {
    *error = s.Failure("out of memory", code);
    return false;
  }
  const std::uint8_t* source[1] = {image.rgba.data()};
  const int stride[1] = {image.width * 4};
  sws_scale(s.scale, source, stride, 0, image.height, s.frame->data, s.frame->linesize);
  // Only the time changes between rounds, so the pixels can stay shared with the encoder.
  for (int k = 0; k < frames; ++k) {
    s.frame->pts = s.pts++;
    if (!s.Encode(s.frame, error)) return false;
  }
  return true;
}

// The file takes its final name only if draining, trailer and closing all succeed. A repeated call
// does none of this again.
bool VideoWriter::Close(std::string* error) {
  State& s = *state_;
  if (s.closed) return !s.failed;
  s.closed = true;
  if (s.failed) {
    *error = s.Failure("an earlier frame failed", 0);
    s.file.Discard();
    return false;
  }
  // Brings out the frames the encoder still holds; without it the end of the video would be
  // missing.
  bool ok = s.Encode(nullptr, error);
  if (ok) {
    const int code = av_write_trailer(s.format);
    if (code < 0) *error = s.Failure("the index could not be written", code), ok = false;
  }
  // Closed even after a failure. Buffered bytes are written here, so a full disk may only show
  // now; `ok &&` keeps the earlier message.
  if (s.format->pb != nullptr) {
    const int code = avio_closep(&s.format->pb);
    if (ok && code < 0) *error = s.Failure("the file could not be completed", code), ok = false;
  }
  if (!ok) {
    s.file.Discard();
    return false;
  }
  return s.file.Commit(error);
}

}  // namespace ryxtour
