// A USB camera for tests: loaded with LD_PRELOAD, it makes the gauge's camera
// exist for the process it is loaded into. /dev/video0 answers like the Linux
// UVC driver for a "Videology USB-C" (MJPEG and YUYV, 1280 x 1024 and a
// smaller mode, 15 frames per second, exposure, gain and flips, mmap
// streaming), and /dev/input/event9 beside it is the camera's button
// (KEY_CAMERA). The frames are the simulated gauge's pictures of a sample at
// the exposure and gain last set; a change takes effect one frame later, as
// on the camera. Configured by environment variables (set by the runner
// vqx-camera-double, see camera_double_config.h).
//
// The libc wrappers (open, ioctl, mmap, poll, ...) are interposed for the
// program's own calls; syscall() for libv4l2's, which reaches the device
// through syscall(SYS_openat / SYS_ioctl / SYS_mmap ...). Directory look-ups
// under /dev and /sys/class/video4linux go to a folder of the double's own
// that holds the nodes while the camera is plugged in.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdio>

#include <jpeglib.h>
#include <linux/input.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/simulated_optics.h"
#include "tests/camera_double/camera_double_config.h"

// Marks the interposed functions with C linkage and default visibility, so the dynamic linker
// binds the process's calls to them by their libc names, ahead of libc's own, when the library is
// preloaded.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The real functions.

template <typename F>
F Next(const char* name) {
  // RTLD_NEXT searches only the objects loaded after this one, so the result is libc's function
  // and not this file's export of the same name; calling the export would recurse into the
  // wrapper.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Holds the next definition of each interposed function. The wrappers fall back to these, and the
// double uses them for its own file work so that work does not pass through its own wrappers.
struct Real {
  using OpenFn = int (*)(const char*, int, ...);
  using OpenatFn = int (*)(int, const char*, int, ...);
  using CloseFn = int (*)(int);
  using IoctlFn = int (*)(int, unsigned long, ...);
  using MmapFn = void* (*)(void*, size_t, int, int, int, off_t);
  using MunmapFn = int (*)(void*, size_t);
  using PollFn = int (*)(pollfd*, nfds_t, int);
  using SelectFn = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
  using ReadFn = ssize_t (*)(int, void*, size_t);
  using SyscallFn = long (*)(long, ...);
  using OpendirFn = DIR* (*)(const char*);
  using AccessFn = int (*)(const char*, int);
  using StatFn = int (*)(const char*, struct stat*);

  // open and open64 are resolved separately because a program may bind either name, and each
  // export forwards to its own counterpart.
  OpenFn open = Next<OpenFn>("open");
  OpenFn open64 = Next<OpenFn>("open64");
  OpenatFn openat = Next<OpenatFn>("openat");
  OpenatFn openat64 = Next<OpenatFn>("openat64");
  CloseFn close = Next<CloseFn>("close");
  IoctlFn ioctl = Next<IoctlFn>("ioctl");
  MmapFn mmap = Next<MmapFn>("mmap");
  MmapFn mmap64 = Next<MmapFn>("mmap64");
  MunmapFn munmap = Next<MunmapFn>("munmap");
  PollFn poll = Next<PollFn>("poll");
  SelectFn select = Next<SelectFn>("select");
  ReadFn read = Next<ReadFn>("read");
  // The real syscall passes on the system calls that are not the camera's and creates the memfd in
  // OpenNode without going back through the exported syscall.
  SyscallFn syscall = Next<SyscallFn>("syscall");
  OpendirFn opendir = Next<OpendirFn>("opendir");
  AccessFn access = Next<AccessFn>("access");
  StatFn stat = Next<StatFn>("stat");
};

// A function-local static, so the lookups run once, on first use, after libc is loaded, and
// thread-safely even when the first intercepted call comes from another library's initialiser.
Real& R() {
  static Real real;
  return real;
}

// Frame times, replug delays and poll deadlines are all measured on this monotonic clock, so a
// change of wall-clock time cannot move a frame.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---------------------------------------------------------------------------
// The camera.

struct Control {
  // id is a V4L2 control id; controls_ is sorted by it so the NEXT_CTRL enumeration can return the
  // first larger id.
  std::uint32_t id;
  const char* name;
  std::uint32_t type;
  std::int32_t minimum, maximum, step, defaultValue;
  // The live value; defaultValue is what PlugIn restores, since a camera plugged in again starts
  // from the driver's defaults.
  std::int32_t value;
};

// One mmap buffer. offset is its place in the file's shared memory and is also what QUERYBUF hands
// out as m.offset for the reader's mmap.
struct Buffer {
  std::size_t offset = 0;
  // QBUF sets queued, Advance turns it into done when a frame fills the buffer, DQBUF clears done;
  // QBUF refuses a buffer with either flag, so a buffer is never in both queues.
  bool queued = false;
  bool done = false;
  // Bytes of the last frame; for MJPEG the compressed size, smaller than the buffer.
  std::uint32_t bytesUsed = 0;
  std::uint32_t sequence = 0;
  timeval stamp{};
};

// One open file of the video node.
struct VideoFile {
  // A memfd from OpenNode. It also backs the buffers, so the reader's mmap of this fd and the
  // double's own mapping share the same pages.
  int fd = -1;
  int flags = 0;
  // The stride between buffers: the image size rounded up to whole pages, so every buffer offset
  // is page aligned for mmap.
  std::size_t bufferSize = 0;
  std::vector<Buffer> buffers;
  std::uint8_t* memory = nullptr;  // the double's own view of the buffers
  // bufferSize times the buffer count; MmapAllowed refuses any mapping that reaches past it.
  std::size_t memoryBytes = 0;
  std::deque<int> queue;  // queued, in order
  std::deque<int> done;   // filled, in order
  // Set by STREAMON, cleared by STREAMOFF, REQBUFS and Release; Advance fills buffers only of a
  // file with this set.
  bool streaming = false;
};

// A pixel format with a frame size; the modes offered are every configured format crossed with
// every configured size.
struct Mode {
  std::uint32_t format;
  int width, height;
};

class Camera {
public:
  // Builds modes and controls from the runner's environment; 1280x1024 becomes the starting mode
  // when offered, otherwise the first mode.
  Camera() : config_(ReadDoubleConfig()) {
    for (std::uint32_t format : config_.formats) {
      for (auto [w, h] : config_.sizes) modes_.push_back({format, w, h});
    }
    if (!modes_.empty()) current_ = modes_.front();
    for (const Mode& m : modes_) {
      if (m.width == 1280 && m.height == 1024) {
        current_ = m;
        break;
      }
    }
    // The exposure pair exists only when configured; without it CurrentValues uses a fixed 156
    // units.
    if (config_.exposureControl) {
      // UVC: manual (1) and aperture priority (3); the camera starts in auto.
      controls_.push_back({V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", V4L2_CTRL_TYPE_MENU, 0, 3, 1, 3, 3});
      // The absolute exposure counts V4L2's 100 µs steps, so the default 156 is 15.6 ms and the
      // range 1 to 5000 spans 0.1 ms to 0.5 s.
      controls_.push_back(
          {V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", V4L2_CTRL_TYPE_INTEGER, 1, 5000, 1, 156, 156});
    }
    // Gain and both flips are always in the table, which lets CurrentValues dereference their
    // look-ups without a null check.
    controls_.push_back({V4L2_CID_GAIN, "Gain", V4L2_CTRL_TYPE_INTEGER, 0, 255, 1, 64, 64});
    controls_.push_back({V4L2_CID_HFLIP, "Horizontal Flip", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 0, 0});
    controls_.push_back({V4L2_CID_VFLIP, "Vertical Flip", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 0, 0});
    // Sorting by id makes FindControl's NEXT_CTRL walk return controls in rising id order, as V4L2
    // enumeration expects.
    std::sort(controls_.begin(), controls_.end(), [](const Control& a, const Control& b) { return a.id < b.id; });
    // latched_ holds the settings the next frame is rendered with; seeding it here gives the first
    // frame the defaults.
    latched_ = Values();
    // A disabled double makes no folder, so Enabled is false, TheCamera returns null and every
    // call goes to the real functions.
    if (!config_.enabled) return;
    if (!config_.log.empty()) log_ = std::fopen(config_.log.c_str(), "a");
    MakeFolder();
  }

  // Errors land in the error_code and are ignored, so a folder the runner already removed does not
  // throw at exit.
  void RemoveFolder() {
    if (!root_.empty()) {
      std::error_code error;
      fs::remove_all(root_, error);
    }
  }

  // Keyed on the folder, so a failed mkdtemp disables the double just as the configuration flag
  // does.
  bool Enabled() const { return !root_.empty(); }
  // When the last frame was put into a buffer for the reader (monotonic seconds).
  std::atomic<double> lastReady_{0};

  // The double's own path for a path of the process, or empty when the path
  // is not one of the camera's.
  std::string Redirect(const char* path) const {
    // An empty result means the path is not the camera's, and the caller passes it to the real
    // function.
    if (!Enabled() || path == nullptr) return {};
    const std::string p = path;
    // Matches the prefix itself or the prefix followed by a slash, so "/devices" is not under
    // "/dev" while "/dev/input/x" is under "/dev/input".
    const auto under = [&](const std::string& prefix) {
      return p == prefix || (p.rfind(prefix, 0) == 0 && p[prefix.size()] == '/');
    };
    // Only /dev itself (for listings), /dev/video* and /dev/input/... are redirected. Example:
    // "/dev/video0" becomes root_ + "/dev/video0", while "/dev/null" returns empty and reaches the
    // real /dev.
    if (under("/dev") && (p == "/dev" || p == "/dev/" || p.rfind("/dev/video", 0) == 0 || under("/dev/input"))) {
      return root_ + p;
    }
    // The sysfs class tree is redirected whole, so a scan of it lists video0 only while MakeNodes
    // has made it.
    if (under("/sys/class/video4linux")) return root_ + p;
    return {};
  }

  // Guards all Camera state. The wrappers hold it around each call; Inside marks the thread so the
  // double's own file calls made under the lock are not intercepted again.
  std::mutex mutex;

  // -- files ----------------------------------------------------------------

  // Opens a node of the camera; -1 with errno otherwise.
  int OpenNode(const std::string& path, int flags) {
    // Tick first, so a plug or unplug written to the control file since the last call decides
    // whether the node opens.
    Tick();
    if (path == kVideoPath && plugged_) {
      // A memfd is a real descriptor that close, poll and mmap accept, and it later holds the
      // buffers; it is made through the real syscall so the exported one does not see it.
      const int fd = static_cast<int>(R().syscall(SYS_memfd_create, "vqx-camera-double-video0", 0));
      if (fd < 0) return -1;
      auto file = std::make_unique<VideoFile>();
      file->fd = fd;
      file->flags = flags;
      // Registering the fd is what makes Ours recognise it in every later wrapper.
      video_[fd] = std::move(file);
      return fd;
    }
    // The button node is the read end of a nonblocking pipe; Key writes input_event records to the
    // write end, so the reader's real poll and read work unchanged.
    if (path == kKeyPath && plugged_ && config_.button) {
      int pipes[2];
      if (pipe2(pipes, O_CLOEXEC | O_NONBLOCK) < 0) return -1;
      // Each opener gets a pipe of its own, so every reader receives every key event.
      keyWriters_[pipes[0]] = pipes[1];
      return pipes[0];
    }
    // Any other path, and either node while unplugged, reads as missing.
    errno = ENOENT;
    return -1;
  }

  bool IsVideo(int fd) const { return video_.count(fd) != 0; }
  bool IsKey(int fd) const { return keyWriters_.count(fd) != 0; }
  bool IsOurs(int fd) const { return IsVideo(fd) || IsKey(fd); }

  // Drops only the double's bookkeeping; DoClose then closes the descriptor through the real
  // close.
  void Close(int fd) {
    if (auto it = video_.find(fd); it != video_.end()) {
      // Unmaps the double's view of the buffers before the entry goes; the reader's own mappings
      // stay the reader's to unmap.
      Release(*it->second);
      video_.erase(it);
    }
    if (auto it = keyWriters_.find(fd); it != keyWriters_.end()) {
      // The writer is already -1 when Unplug closed it.
      if (it->second >= 0) R().close(it->second);
      keyWriters_.erase(it);
    }
  }

  // -- ioctl ----------------------------------------------------------------

  int Ioctl(int fd, unsigned long request, void* arg) {
    // Tick runs before the plugged check, so a pending unplug turns this very call into ENODEV.
    Tick();
    if (IsKey(fd)) return KeyIoctl(request, arg);
    // Ours has shown that fd is a video or key file, and key files returned above, so this finds
    // an existing entry.
    VideoFile& file = *video_[fd];
    if (!plugged_) return Fail(ENODEV);
    // Advance runs on every ioctl: frames fall due as the reader calls, with no thread of the
    // double's own.
    Advance();
    switch (request) {
      // device_caps describes this node; capabilities adds DEVICE_CAPS and metadata capture for
      // the device as a whole, as the UVC driver reports them.
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        *cap = {};
        std::snprintf(reinterpret_cast<char*>(cap->driver), sizeof cap->driver, "uvcvideo");
        std::snprintf(reinterpret_cast<char*>(cap->card), sizeof cap->card, "Videology USB-C");
        std::snprintf(reinterpret_cast<char*>(cap->bus_info), sizeof cap->bus_info, "usb-0000:00:14.0-2");
        // The version field packs major and minor into bits 16 and 8, the layout V4L2 uses for it.
        cap->version = (6u << 16) | (1u << 8);
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
        cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS | V4L2_CAP_META_CAPTURE;
        return 0;
      }
      case VIDIOC_ENUMINPUT: {
        auto* input = static_cast<v4l2_input*>(arg);
        // A single input; index 1 and above end the enumeration with EINVAL.
        if (input->index != 0) return Fail(EINVAL);
        *input = {};
        std::snprintf(reinterpret_cast<char*>(input->name), sizeof input->name, "Camera 1");
        input->type = V4L2_INPUT_TYPE_CAMERA;
        return 0;
      }
      case VIDIOC_G_INPUT:
        *static_cast<int*>(arg) = 0;
        return 0;
      case VIDIOC_S_INPUT:
        // Selecting input 0 succeeds, any other fails, matching the single input.
        return *static_cast<int*>(arg) == 0 ? 0 : Fail(EINVAL);
      case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // Formats come in configured order; an index past the end ends the enumeration.
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= config_.formats.size()) return Fail(EINVAL);
        const std::uint32_t format = config_.formats[desc->index];
        // The index is saved before the struct is zeroed, which would otherwise erase it.
        const std::uint32_t index = desc->index;
        *desc = {};
        desc->index = index;
        desc->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        desc->pixelformat = format;
        // Only MJPEG is flagged compressed, which tells readers its bytesused varies per frame.
        desc->flags = format == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
        std::snprintf(reinterpret_cast<char*>(desc->description), sizeof desc->description, "%s",
                      format == V4L2_PIX_FMT_MJPEG ? "Motion-JPEG" : "YUYV 4:2:2");
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        // Sizes are listed per pixel format; a format not offered gives an empty list and so
        // EINVAL at index 0.
        std::vector<Mode> of;
        for (const Mode& m : modes_) {
          if (m.format == size->pixel_format) of.push_back(m);
        }
        if (size->index >= of.size()) return Fail(EINVAL);
        size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size->discrete.width = static_cast<std::uint32_t>(of[size->index].width);
        size->discrete.height = static_cast<std::uint32_t>(of[size->index].height);
        return 0;
      }
      case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* interval = static_cast<v4l2_frmivalenum*>(arg);
        // One discrete interval of 1/15 s for each offered mode; an unknown mode or any index but
        // 0 ends the enumeration.
        if (interval->index != 0 || !Find(interval->pixel_format, static_cast<int>(interval->width),
                                          static_cast<int>(interval->height))) {
          return Fail(EINVAL);
        }
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval->discrete = {1, 15};
        return 0;
      }
      case VIDIOC_G_FMT:
      case VIDIOC_S_FMT:
      case VIDIOC_TRY_FMT: {
        auto* format = static_cast<v4l2_format*>(arg);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return Fail(EINVAL);
        // G_FMT reports current_, the mode S_FMT last chose, not the mode of buffers already
        // allocated.
        if (request == VIDIOC_G_FMT) {
          FillFormat(current_, format->fmt.pix);
          return 0;
        }
        if (modes_.empty()) return Fail(EINVAL);
        // TRY and S both snap the request to the nearest offered mode; only S keeps it.
        const Mode chosen = Nearest(format->fmt.pix.pixelformat, static_cast<int>(format->fmt.pix.width),
                                    static_cast<int>(format->fmt.pix.height));
        if (request == VIDIOC_S_FMT) {
          // The mode may not change while any file streams or this file holds buffers, since the
          // buffer size came from the old mode; a reader first gives the buffers back with a
          // REQBUFS of count 0.
          if (AnyStreaming() || !file.buffers.empty()) return Fail(EBUSY);
          current_ = chosen;
          Log("format %s %dx%d", FormatName(chosen.format), chosen.width, chosen.height);
        }
        FillFormat(chosen, format->fmt.pix);
        return 0;
      }
      case VIDIOC_G_PARM:
      case VIDIOC_S_PARM: {
        auto* parm = static_cast<v4l2_streamparm*>(arg);
        if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return Fail(EINVAL);
        // Get and set both answer the fixed 15 frames per second; a requested rate is not applied,
        // as only one is offered.
        std::memset(&parm->parm, 0, sizeof parm->parm);
        parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parm->parm.capture.timeperframe = {1, 15};
        parm->parm.capture.readbuffers = 0;
        return 0;
      }
      case VIDIOC_REQBUFS: {
        auto* req = static_cast<v4l2_requestbuffers*>(arg);
        // Only mmap buffers are offered; other memory types get EINVAL.
        if (req->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || req->memory != V4L2_MEMORY_MMAP) return Fail(EINVAL);
        if (file.streaming) return Fail(EBUSY);
        // Releasing first frees earlier buffers, which is how a count of 0 gives every buffer
        // back.
        Release(file);
        // At most 32 buffers are granted, and the granted count goes back in req->count.
        req->count = std::min<std::uint32_t>(req->count, 32);
        req->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
        if (req->count == 0) return 0;
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounded up to whole pages. Example: 1280x1024 gives 2,621,440 bytes, exactly 640 pages
        // of 4096, so bufferSize equals it; one byte more would take 641 pages.
        file.bufferSize = (SizeImage(current_) + page - 1) / page * page;
        file.memoryBytes = file.bufferSize * req->count;
        // The memfd is grown to hold every buffer before it is mapped; the double and the reader
        // then map slices of the same file.
        if (ftruncate(file.fd, static_cast<off_t>(file.memoryBytes)) < 0) return -1;
        // Mapped through the real mmap, so this mapping skips MmapAllowed.
        void* memory = R().mmap(nullptr, file.memoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, 0);
        if (memory == MAP_FAILED) return -1;
        file.memory = static_cast<std::uint8_t*>(memory);
        file.buffers.resize(req->count);
        for (std::uint32_t i = 0; i < req->count; ++i) file.buffers[i].offset = i * file.bufferSize;
        // fileMode_ fixes the mode the buffers were sized for; FillBuffer and Render use it, so a
        // later TRY_FMT cannot change what these buffers receive.
        fileMode_ = current_;
        return 0;
      }
      case VIDIOC_QUERYBUF:
      case VIDIOC_QBUF:
      case VIDIOC_DQBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP) return Fail(EINVAL);
        if (request == VIDIOC_DQBUF) {
          // Dequeuing before STREAMON is refused, as by the driver.
          if (!file.streaming) return Fail(EINVAL);
          // done holds filled buffers oldest first; empty means no frame has fallen due since the
          // last dequeue, and the reader is to poll before asking again.
          if (file.done.empty()) {
            if (file.flags & O_NONBLOCK) return Fail(EAGAIN);
            return Fail(EAGAIN);  // blocking reads are not used by the program
          }
          // The oldest filled buffer goes out first, keeping frames in capture order.
          buffer->index = static_cast<std::uint32_t>(file.done.front());
          file.done.pop_front();
          file.buffers[buffer->index].done = false;
          FillBuffer(file, buffer->index, *buffer);
          return 0;
        }
        // QUERYBUF and QBUF index the buffers directly, so an index past the allocated count is
        // refused.
        if (buffer->index >= file.buffers.size()) return Fail(EINVAL);
        if (request == VIDIOC_QBUF) {
          Buffer& b = file.buffers[buffer->index];
          // A buffer still queued or filled but not dequeued cannot be queued again, so no index
          // sits twice in the queues.
          if (b.queued || b.done) return Fail(EINVAL);
          b.queued = true;
          file.queue.push_back(static_cast<int>(buffer->index));
        }
        FillBuffer(file, buffer->index, *buffer);
        return 0;
      }
      case VIDIOC_STREAMON:
        // Streaming needs buffers from REQBUFS first.
        if (file.buffers.empty()) return Fail(EINVAL);
        if (!file.streaming) {
          // Restarting the clock puts the first frame 1/15 s after STREAMON, since nextFrame_
          // starts at 1; a second STREAMON on a streaming file changes nothing.
          file.streaming = true;
          streamStart_ = Now();
          clockShift_ = 0;
          nextFrame_ = 1;
          Log("streamon %s %dx%d", FormatName(fileMode_.format), fileMode_.width, fileMode_.height);
        }
        return 0;
      case VIDIOC_STREAMOFF:
        // Every buffer goes back to the reader, neither queued nor done, but the buffers and the
        // mapping stay, so streaming can restart after new QBUFs.
        file.streaming = false;
        file.queue.clear();
        file.done.clear();
        for (Buffer& b : file.buffers) b.queued = b.done = false;
        return 0;
      case VIDIOC_QUERYCTRL: {
        auto* query = static_cast<v4l2_queryctrl*>(arg);
        // This look-up allows V4L2_CTRL_FLAG_NEXT_CTRL, so an id of that flag alone starts the
        // walk at the first control of the sorted table.
        const Control* c = FindControl(query->id);
        if (c == nullptr) return Fail(EINVAL);
        *query = {};
        query->id = c->id;
        query->type = c->type;
        std::snprintf(reinterpret_cast<char*>(query->name), sizeof query->name, "%s", c->name);
        query->minimum = c->minimum;
        query->maximum = c->maximum;
        query->step = c->step;
        query->default_value = c->defaultValue;
        // The absolute exposure is flagged inactive while the exposure menu is not manual, telling
        // the reader that setting it is refused.
        if (c->id == V4L2_CID_EXPOSURE_ABSOLUTE && AutoExposure()) query->flags |= V4L2_CTRL_FLAG_INACTIVE;
        return 0;
      }
      case VIDIOC_QUERY_EXT_CTRL: {
        auto* query = static_cast<v4l2_query_ext_ctrl*>(arg);
        const Control* c = FindControl(query->id);
        if (c == nullptr) return Fail(EINVAL);
        *query = {};
        query->id = c->id;
        query->type = c->type;
        std::snprintf(query->name, sizeof query->name, "%s", c->name);
        query->minimum = c->minimum;
        query->maximum = c->maximum;
        query->step = static_cast<std::uint64_t>(c->step);
        query->default_value = c->defaultValue;
        // Every control is one 32-bit value.
        query->elem_size = 4;
        query->elems = 1;
        if (c->id == V4L2_CID_EXPOSURE_ABSOLUTE && AutoExposure()) query->flags |= V4L2_CTRL_FLAG_INACTIVE;
        return 0;
      }
      case VIDIOC_QUERYMENU: {
        auto* menu = static_cast<v4l2_querymenu*>(arg);
        // Only the exposure menu has entries. Entries 0 and 2, and 1 when the configuration allows
        // auto only, return EINVAL so a reader skips them.
        if (menu->id != V4L2_CID_EXPOSURE_AUTO || FindControl(menu->id) == nullptr) return Fail(EINVAL);
        if (!MenuEntryAllowed(static_cast<int>(menu->index))) return Fail(EINVAL);
        std::snprintf(reinterpret_cast<char*>(menu->name), sizeof menu->name, "%s",
                      menu->index == 1 ? "Manual Mode" : "Aperture Priority Mode");
        return 0;
      }
      case VIDIOC_G_CTRL:
      case VIDIOC_S_CTRL: {
        auto* control = static_cast<v4l2_control*>(arg);
        if (request == VIDIOC_G_CTRL) {
          // G_CTRL looks the id up exactly; the NEXT_CTRL bit is stripped, not used to enumerate.
          Control* c = FindControl(control->id & ~V4L2_CTRL_FLAG_NEXT_CTRL, false);
          if (c == nullptr) return Fail(EINVAL);
          control->value = c->value;
          return 0;
        }
        // S_CTRL goes through SetControl, which checks range, menu entry and the exposure lock.
        return SetControl(control->id, control->value);
      }
      case VIDIOC_G_EXT_CTRLS:
      case VIDIOC_S_EXT_CTRLS:
      case VIDIOC_TRY_EXT_CTRLS: {
        auto* controls = static_cast<v4l2_ext_controls*>(arg);
        // Controls are handled in order; the first unknown or refused one stops the loop and its
        // index goes to error_idx, with earlier sets of an S_EXT_CTRLS already applied.
        for (std::uint32_t i = 0; i < controls->count; ++i) {
          v4l2_ext_control& one = controls->controls[i];
          Control* c = FindControl(one.id, false);
          if (c == nullptr) {
            controls->error_idx = i;
            return Fail(EINVAL);
          }
          // TRY_EXT_CTRLS only checks here that each id exists.
          if (request == VIDIOC_G_EXT_CTRLS) {
            one.value = c->value;
          } else if (request == VIDIOC_S_EXT_CTRLS) {
            if (SetControl(one.id, one.value) < 0) {
              controls->error_idx = i;
              return -1;
            }
          }
        }
        return 0;
      }
      default:
        // Unknown requests are logged and answered ENOTTY, as the kernel answers an unsupported
        // ioctl.
        Log("ioctl 0x%lx not answered", request);
        return Fail(ENOTTY);
    }
  }

  // -- mmap, poll -----------------------------------------------------------

  bool MmapAllowed(int fd, std::size_t length, off_t offset) {
    // Only decides whether the mmap wrapper refuses; the mapping itself is made by the real mmap.
    Tick();
    const VideoFile& file = *video_[fd];
    // The comma expression sets errno through Fail and still yields false.
    if (!plugged_) return Fail(ENODEV), false;
    // The mapping must lie within the buffers. Example: 4 buffers of 2,621,440 bytes give
    // memoryBytes 10,485,760; offset 7,864,320 with that length ends exactly at the limit and is
    // allowed.
    if (file.buffers.empty() || offset < 0 ||
        static_cast<std::size_t>(offset) + length > file.memoryBytes) {
      return Fail(EINVAL), false;
    }
    return true;
  }

  // Events of our file for poll, and the seconds until it may change.
  short Revents(int fd, short events, double& wait) {
    // wait starts at 20 ms, the longest DoPoll sleeps before asking again, so control-file
    // commands are noticed within that time.
    Tick();
    wait = 0.02;
    // DoPoll only asks about video files; the pipes go to the real poll.
    if (IsKey(fd)) return 0;  // the pipe answers for itself
    VideoFile& file = *video_[fd];
    // An unplugged camera reports error and hang-up, which is how a poller learns the device is
    // gone.
    if (!plugged_) return POLLERR | POLLHUP;
    Advance();
    // A file that is not streaming has nothing to wait for and reports POLLERR.
    if (!file.streaming) return POLLERR;
    // Readable when a filled buffer waits, masked to the events asked for.
    if (!file.done.empty()) return static_cast<short>(events & (POLLIN | POLLRDNORM));
    // Otherwise look again when the next frame falls due, at most 20 ms away. Example: due in 50
    // ms gives 0.02, in 5 ms gives 0.005, already past gives 0.
    wait = std::clamp(NextFrameTime() - Now(), 0.0, 0.02);
    return 0;
  }

private:
  // Only these two paths are devices; everything else in the folder is plain files and
  // directories.
  static constexpr const char* kVideoPath = "/dev/video0";
  static constexpr const char* kKeyPath = "/dev/input/event9";

  static const char* FormatName(std::uint32_t format) {
    return format == V4L2_PIX_FMT_MJPEG ? "MJPEG" : format == V4L2_PIX_FMT_YUYV ? "YUYV" : "?";
  }

  // Sets errno and returns -1, so an ioctl result goes straight back to the caller in libc's
  // convention.
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  void MakeFolder() {
    // Inside the runner's folder when there is one: the runner removes it
    // even after a process that was killed.
    const char* parent = std::getenv("VQX_DOUBLE_FOLDER");
    // mkdtemp replaces the six X's in place, which is why the string's own buffer is passed.
    std::string pattern = std::string(parent && *parent ? parent : "/tmp") + "/vqx-camera-double-XXXXXX";
    // On failure root_ stays empty and the double is disabled.
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    std::error_code error;
    // /dev/input and the sysfs class folder exist even while unplugged, so listing them succeeds
    // but shows no nodes.
    fs::create_directories(root_ + "/dev/input", error);
    fs::create_directories(root_ + "/sys/class/video4linux", error);
    MakeNodes();
  }

  // The nodes are empty regular files: stat reports them as character devices, and opening them
  // goes to OpenNode, never to these files.
  void MakeNodes() {
    std::error_code error;
    std::FILE* node = std::fopen((root_ + kVideoPath).c_str(), "w");
    if (node) std::fclose(node);
    // The device folder under video0 ties the camera to its input device; with a button it holds
    // input9/event9.
    fs::create_directories(root_ + "/sys/class/video4linux/video0/device", error);
    if (config_.button) {
      node = std::fopen((root_ + kKeyPath).c_str(), "w");
      if (node) std::fclose(node);
      fs::create_directories(root_ + "/sys/class/video4linux/video0/device/input/input9/event9", error);
    }
  }

  // Both nodes are removed whether or not a button was configured; a missing file only sets error.
  void RemoveNodes() {
    std::error_code error;
    fs::remove(root_ + kVideoPath, error);
    fs::remove(root_ + kKeyPath, error);
    fs::remove_all(root_ + "/sys/class/video4linux/video0", error);
  }

  // Unmaps the double's view and forgets all buffers and queues; the memfd keeps its size until
  // the next REQBUFS sets it.
  void Release(VideoFile& file) {
    if (file.memory) R().munmap(file.memory, file.memoryBytes);
    file.memory = nullptr;
    file.memoryBytes = 0;
    file.buffers.clear();
    file.queue.clear();
    file.done.clear();
    file.streaming = false;
  }

  // One streaming file locks the mode for every file, so S_FMT checks them all.
  bool AnyStreaming() const {
    return std::any_of(video_.begin(), video_.end(), [](const auto& f) { return f.second->streaming; });
  }

  const Mode* Find(std::uint32_t format, int w, int h) const {
    for (const Mode& m : modes_) {
      if (m.format == format && m.width == w && m.height == h) return &m;
    }
    return nullptr;
  }

  // A format not offered is replaced by the first mode's; the distance is the difference in pixel
  // count plus the difference in width. Example: for 1024x768 among 1280x1024 and 640x480 the
  // distances are 524,544 and 479,616, so 640x480 wins.
  Mode Nearest(std::uint32_t format, int w, int h) const {
    const bool offered =
        std::any_of(modes_.begin(), modes_.end(), [&](const Mode& m) { return m.format == format; });
    if (!offered) format = modes_.front().format;
    Mode best{};
    long bestDistance = -1;
    for (const Mode& m : modes_) {
      if (m.format != format) continue;
      const long distance = std::labs(static_cast<long>(m.width) * m.height - static_cast<long>(w) * h) +
                            std::labs(static_cast<long>(m.width - w));
      // On a tie the earlier mode stays, so configuration order decides.
      if (bestDistance < 0 || distance < bestDistance) {
        best = m;
        bestDistance = distance;
      }
    }
    return best;
  }

  // Two bytes per pixel, the YUYV size, also used as the room for an MJPEG frame. Example:
  // 1280x1024 gives 2,621,440 bytes.
  static std::size_t SizeImage(const Mode& m) { return static_cast<std::size_t>(m.width) * m.height * 2; }

  static void FillFormat(const Mode& m, v4l2_pix_format& pix) {
    pix = {};
    pix.width = static_cast<std::uint32_t>(m.width);
    pix.height = static_cast<std::uint32_t>(m.height);
    pix.pixelformat = m.format;
    pix.field = V4L2_FIELD_NONE;
    // bytesperline is given only for packed YUYV; a compressed format reports 0, as drivers do.
    pix.bytesperline = m.format == V4L2_PIX_FMT_YUYV ? static_cast<std::uint32_t>(m.width) * 2 : 0;
    pix.sizeimage = static_cast<std::uint32_t>(SizeImage(m));
    pix.colorspace = V4L2_COLORSPACE_SRGB;
  }

  // Fills what QUERYBUF, QBUF and DQBUF report; length follows fileMode_, the mode the buffers
  // were allocated for.
  void FillBuffer(const VideoFile& file, std::uint32_t index, v4l2_buffer& out) const {
    const Buffer& b = file.buffers[index];
    out.index = index;
    out.length = static_cast<std::uint32_t>(SizeImage(fileMode_));
    out.m.offset = static_cast<std::uint32_t>(b.offset);
    // Timestamps are monotonic and marked as taken at start of exposure, matching the clock
    // Advance stamps with.
    out.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    if (b.queued) out.flags |= V4L2_BUF_FLAG_QUEUED;
    if (b.done) out.flags |= V4L2_BUF_FLAG_DONE;
    out.bytesused = b.bytesUsed;
    out.sequence = b.sequence;
    out.timestamp = b.stamp;
    out.field = V4L2_FIELD_NONE;
  }

  // Any menu value but manual counts as auto; without the menu there is no auto to lock the
  // exposure.
  bool AutoExposure() const {
    const Control* c = FindControlConst(V4L2_CID_EXPOSURE_AUTO);
    return c != nullptr && c->value != V4L2_EXPOSURE_MANUAL;
  }

  // Aperture priority is always allowed; manual only when the configuration does not limit the
  // camera to auto.
  bool MenuEntryAllowed(int index) const {
    if (index == V4L2_EXPOSURE_APERTURE_PRIORITY) return true;
    return index == V4L2_EXPOSURE_MANUAL && !config_.autoExposureOnly;
  }

  // A read-only look-up by exact id for helpers that only read controls.
  const Control* FindControlConst(std::uint32_t id) const {
    for (const Control& c : controls_) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  // With V4L2_CTRL_FLAG_NEXT_CTRL: the first control after the id.
  Control* FindControl(std::uint32_t id, bool allowNext = true) {
    // With the flag, id carries the last control seen; masking both next flags leaves that id, and
    // the first larger id in the sorted table follows.
    if (allowNext && (id & V4L2_CTRL_FLAG_NEXT_CTRL)) {
      const std::uint32_t after = id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
      for (Control& c : controls_) {
        if (c.id > after) return &c;
      }
      return nullptr;
    }
    for (Control& c : controls_) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  // Menu values out of range or not allowed give EINVAL, other values out of range give ERANGE,
  // absolute exposure under auto gives EACCES; only then is the value stored.
  int SetControl(std::uint32_t id, std::int32_t value) {
    Control* c = FindControl(id, false);
    if (c == nullptr) return Fail(EINVAL);
    if (c->type == V4L2_CTRL_TYPE_MENU) {
      if (value < c->minimum || value > c->maximum || !MenuEntryAllowed(value)) return Fail(EINVAL);
    } else {
      if (value < c->minimum || value > c->maximum) return Fail(ERANGE);
    }
    // UVC refuses the absolute exposure while the camera exposes by itself.
    if (id == V4L2_CID_EXPOSURE_ABSOLUTE && AutoExposure()) return Fail(EACCES);
    c->value = value;
    Log("set %s %d", ControlName(id), value);
    // Counting exposure sets while the key is down is how Tick sees the scan series run;
    // framesAtLastSet_ marks when the last set came.
    if (id == V4L2_CID_EXPOSURE_ABSOLUTE && keyDown_) {
      ++exposureSetsSincePress_;
      framesAtLastSet_ = delivered_;
    }
    return 0;
  }

  // Names used only in the log.
  static const char* ControlName(std::uint32_t id) {
    switch (id) {
      case V4L2_CID_EXPOSURE_AUTO: return "exposure_auto";
      case V4L2_CID_EXPOSURE_ABSOLUTE: return "exposure_absolute";
      case V4L2_CID_GAIN: return "gain";
      case V4L2_CID_HFLIP: return "hflip";
      case V4L2_CID_VFLIP: return "vflip";
      default: return "?";
    }
  }

  // The settings one frame is rendered with; the defaults match the control defaults, 156 units
  // being 0.0156 s.
  struct Values {
    double seconds = 0.0156;
    std::uint32_t gain = 64;
    bool hflip = false, vflip = false;
    int exposureUnits = 156;
  };

  // Converts exposure units to seconds by dividing by 10,000, as the control counts 100 µs steps.
  // Example: 5000 units gives 0.5 s, 2 units 0.0002 s.
  Values CurrentValues() const {
    Values v;
    if (const Control* c = FindControlConst(V4L2_CID_EXPOSURE_ABSOLUTE)) {
      v.exposureUnits = c->value;
    }
    // In auto exposure the camera keeps its own time.
    if (AutoExposure() || FindControlConst(V4L2_CID_EXPOSURE_ABSOLUTE) == nullptr) v.exposureUnits = 156;
    v.seconds = v.exposureUnits / 10000.0;
    // Gain and flips are always in the table, so these look-ups cannot be null.
    v.gain = static_cast<std::uint32_t>(FindControlConst(V4L2_CID_GAIN)->value);
    v.hflip = FindControlConst(V4L2_CID_HFLIP)->value != 0;
    v.vflip = FindControlConst(V4L2_CID_VFLIP)->value != 0;
    return v;
  }

  // The settings captured when the previous frame was taken; Advance renders with these and then
  // latches the current ones, which delays a change by one frame.
  Values latched_;

  // -- the button -------------------------------------------------------------

  int KeyIoctl(unsigned long request, void* arg) {
    // Fails with ENODEV once unplugged, though the pipe is still open.
    if (!plugged_) return Fail(ENODEV);
    // Only evdev requests, type 'E', are answered.
    if (_IOC_TYPE(request) != 'E') return Fail(ENOTTY);
    const unsigned nr = _IOC_NR(request);
    const std::size_t size = _IOC_SIZE(request);
    // Matched by number alone, so EVIOCGKEY of any length is answered with a bit map of pressed
    // keys; KEY_CAMERA is 212, bit 4 of byte 26, set only while the key is down.
    if (nr == _IOC_NR(EVIOCGKEY(0))) {
      std::memset(arg, 0, size);
      if (keyDown_ && KEY_CAMERA / 8 < size) static_cast<std::uint8_t*>(arg)[KEY_CAMERA / 8] |= 1 << (KEY_CAMERA % 8);
      return static_cast<int>(size);
    }
    if (nr == _IOC_NR(EVIOCGNAME(0))) {
      const char name[] = "Videology USB-C";
      std::memset(arg, 0, size);
      // Copies the name with its terminator when it fits; a shorter buffer gets one byte less,
      // leaving its zeroed last byte as terminator. Example: a 256-byte buffer gets all 16 bytes
      // and 16 is returned.
      std::memcpy(arg, name, std::min(size, sizeof name) - (size < sizeof name ? 1 : 0));
      return static_cast<int>(std::min(size, sizeof name));
    }
    if (request == EVIOCGVERSION) {
      *static_cast<int*>(arg) = EV_VERSION;
      return 0;
    }
    if (request == EVIOCGID) {
      auto* id = static_cast<input_id*>(arg);
      *id = {BUS_USB, 0x1b80, 0xc810, 0x0100};
      return 0;
    }
    // EVIOCGBIT for event types 0 to EV_MAX-1 has consecutive numbers, so nr minus the base is the
    // type asked about.
    if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr < _IOC_NR(EVIOCGBIT(EV_MAX, 0))) {
      std::memset(arg, 0, size);
      const unsigned type = nr - _IOC_NR(EVIOCGBIT(0, 0));
      auto* bits = static_cast<std::uint8_t*>(arg);
      // Type 0 asks which event types exist: only EV_SYN and EV_KEY, bits 0 and 1.
      if (type == 0 && size > 0) bits[0] = (1 << EV_SYN) | (1 << EV_KEY);
      // Type EV_KEY asks which keys exist: only KEY_CAMERA.
      if (type == EV_KEY && KEY_CAMERA / 8 < size) bits[KEY_CAMERA / 8] |= 1 << (KEY_CAMERA % 8);
      return static_cast<int>(size);
    }
    return Fail(ENOTTY);
  }

  void Key(bool down) {
    // A repeated press or release is ignored, so no duplicate events reach the pipes.
    if (keyDown_ == down) return;
    keyDown_ = down;
    Log("key %s", down ? "press" : "release");
    // A press starts a new scan count: Tick measures exposure sets and delivered frames from here.
    if (down) {
      exposureSetsSincePress_ = 0;
      framesAtPress_ = delivered_;
    }
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Each change is an EV_KEY event followed by an EV_SYN report, the pair an evdev reader
    // expects.
    input_event events[2]{};
    events[0].input_event_sec = t.tv_sec;
    events[0].input_event_usec = t.tv_nsec / 1000;
    events[0].type = EV_KEY;
    events[0].code = KEY_CAMERA;
    events[0].value = down ? 1 : 0;
    events[1] = events[0];
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    events[1].value = 0;
    // Written to every reader's pipe; writers closed by Unplug are -1 and skipped.
    for (auto& [reader, writer] : keyWriters_) {
      if (writer >= 0 && write(writer, events, sizeof events) < 0) {
        // a full pipe: the reader has not read for a long time; the state query still answers
      }
    }
  }

  // -- plugging -----------------------------------------------------------------

  void Unplug() {
    // A repeated unplug does nothing.
    if (!plugged_) return;
    plugged_ = false;
    // Tick measures a timed replug from this moment.
    unpluggedAt_ = Now();
    Log("unplug");
    // Listings and opens now find no camera, while files already open fail with ENODEV.
    RemoveNodes();
    // An unplugged camera's key is up, so the camera comes back with its key released.
    keyDown_ = false;
    // Closing the write ends gives each reader end-of-file; the readers stay in keyWriters_ until
    // they are closed.
    for (auto& [reader, writer] : keyWriters_) {
      if (writer >= 0) R().close(writer);
      writer = -1;
    }
  }

  void PlugIn() {
    // A repeated plug does nothing.
    if (plugged_) return;
    plugged_ = true;
    Log("plug");
    MakeNodes();
    // A camera plugged in again starts with the driver's defaults.
    for (Control& c : controls_) c.value = c.defaultValue;
    // Latching after the reset gives the first frame after a replug the defaults, not the settings
    // from before the unplug.
    latched_ = CurrentValues();
    // A manual plug cancels any timed replug still waiting.
    replugPending_ = false;
  }

public:
  // Commands from the control file (one a line: unplug, plug, press,
  // release), timed plug events and the key's release after a scan.
  void Tick() {
    const double now = Now();
    // A timed replug needs replugPending_, set only when Advance unplugs at unplugAfterFrames, and
    // replugAfterMs passed since. Example: with 500, the first Tick at least 0.5 s after the
    // unplug plugs in.
    if (!plugged_ && config_.replugAfterMs >= 0 && replugPending_ && now - unpluggedAt_ >= config_.replugAfterMs / 1000.0) {
      PlugIn();
    }
    // The operator lets go of the key once the scan is over: the series has
    // set its 14 exposures and no new one came for 8 frames (or, should
    // no scan start, after 200 frames).
    if (keyDown_ && config_.releaseAfterScan &&
        ((exposureSetsSincePress_ >= 14 && delivered_ - framesAtLastSet_ >= 8) || delivered_ - framesAtPress_ > 200)) {
      // Example: after the 14th exposure set at delivered frame 100, the key goes up at the first
      // Tick with 108 frames delivered.
      Key(false);
    }
    // Without a control file only the timed events apply.
    if (config_.controlFile.empty()) return;
    struct stat status {};
    // The file is read again only when its size changed; the tests only append, so a new size
    // means new lines.
    if (R().stat(config_.controlFile.c_str(), &status) != 0 || status.st_size == controlSize_) return;
    controlSize_ = status.st_size;
    std::FILE* in = std::fopen(config_.controlFile.c_str(), "r");
    if (in == nullptr) return;
    char line[64];
    std::size_t number = 0;
    while (std::fgets(line, sizeof line, in)) {
      // controlPosition_ counts lines already acted on, so each command runs once though the file
      // is read from the start each time.
      if (number++ < controlPosition_) continue;
      ++controlPosition_;
      // Line ends are cut; unknown or blank lines are skipped but still counted.
      const std::string command(line, strcspn(line, "\r\n"));
      // Example: a file holding "press" then "unplug" presses and unplugs in one Tick, in that
      // order.
      if (command == "unplug") Unplug();
      else if (command == "plug") PlugIn();
      else if (command == "press") Key(true);
      else if (command == "release") Key(false);
    }
    std::fclose(in);
  }

private:
  // -- frames -------------------------------------------------------------------

  double NextFrameTime() const { return streamStart_ + clockShift_ + nextFrame_ / 15.0; }

  // Runs the camera's clock up to now: every frame that is due fills the
  // oldest queued buffer of the streaming file, or is dropped when none is
  // queued. A frame shows the settings that were in force when the frame
  // before it was taken.
  void Advance() {
    // Of several streaming files the last in fd order is the one filled.
    VideoFile* file = nullptr;
    for (auto& [fd, f] : video_) {
      if (f->streaming) file = f.get();
    }
    // With no streaming file, or unplugged, no frames are counted or delivered.
    if (file == nullptr || !plugged_) return;
    const double now = Now();
    // One due frame per pass; the loop ends when the next frame lies ahead or an unplug inside it
    // clears plugged_.
    while (plugged_ && now >= NextFrameTime()) {
      // A stall lets due frames pass without filling any buffer, so the reader waits for a frame
      // that never comes.
      if (config_.stallAfterFrames >= 0 && delivered_ >= config_.stallAfterFrames) {
        ++nextFrame_;
        continue;
      }
      // Once, at the configured frame, the clock moves back by lateMs without using up a frame, so
      // that frame arrives late.
      if (config_.lateAfterFrames >= 0 && delivered_ == config_.lateAfterFrames && !lateDone_) {
        lateDone_ = true;
        clockShift_ += config_.lateMs / 1000.0;
        Log("frame late by %d ms", config_.lateMs);
        continue;
      }
      // More than one period overdue counts as behind: after the reader was away, old frames are
      // dropped, not delivered in a burst. Example: 0.1 s past its due time a frame is dropped, as
      // 0.1 is at least 0.0667.
      const bool behind = now >= NextFrameTime() + 1 / 15.0;
      // Settings are latched even for a dropped frame, so a change shows one taken frame later
      // either way.
      const Values settings = latched_;
      latched_ = CurrentValues();
      const std::uint64_t sequence = nextFrame_++;
      // A frame with no queued buffer is lost but keeps its sequence number, so readers see the
      // gap.
      if (behind || file->queue.empty()) continue;  // dropped, as a camera whose reader is slow
      const int index = file->queue.front();
      file->queue.pop_front();
      Buffer& b = file->buffers[index];
      b.queued = false;
      b.done = true;
      b.sequence = static_cast<std::uint32_t>(sequence);
      timespec t{};
      clock_gettime(CLOCK_MONOTONIC, &t);
      b.stamp.tv_sec = t.tv_sec;
      b.stamp.tv_usec = t.tv_nsec / 1000;
      // Rendered into the buffer's slice of the shared memory, which the reader sees through its
      // own mapping of the memfd.
      b.bytesUsed = Produce(settings, sequence, file->memory + b.offset, file->bufferSize);
      file->done.push_back(index);
      ++delivered_;
      // Atomic because vqx_camera_double_last_frame_ready reads it without the mutex.
      lastReady_.store(Now());
      Log("frame %llu exposure_absolute %d gain %u hflip %d vflip %d", static_cast<unsigned long long>(sequence),
          settings.exposureUnits, settings.gain, settings.hflip ? 1 : 0, settings.vflip ? 1 : 0);
      // A key press configured at a frame count happens right after that frame is delivered.
      if (config_.keyAfterFrames >= 0 && delivered_ == config_.keyAfterFrames) Key(true);
      // Ticking per delivered frame lets the release after a scan count frames even while one
      // Advance catches up on several.
      Tick();
      // The configured unplug also arms the timed replug; plugged_ going false ends the loop.
      if (config_.unplugAfterFrames >= 0 && delivered_ == config_.unplugAfterFrames) {
        Unplug();
        replugPending_ = true;
      }
    }
  }

  // The repeat key holds every input of Render except the sequence, so a repeated frame is byte
  // for byte the last one rendered with the same settings.
  std::uint32_t Produce(const Values& v, std::uint64_t sequence, std::uint8_t* out, std::size_t capacity) {
    // A benchmark of the program wants the camera's own work out of its
    // measurement: the same settings then give the same picture again.
    const std::string key = std::to_string(v.exposureUnits) + "," + std::to_string(v.gain) + "," +
                            std::to_string(v.hflip) + std::to_string(v.vflip) + "," +
                            std::to_string(fileMode_.format) + "," + std::to_string(fileMode_.width);
    // The cached frame is used only when it fits the buffer.
    if (config_.repeatFrames && key == repeatKey_ && repeat_.size() <= capacity) {
      std::memcpy(out, repeat_.data(), repeat_.size());
      return static_cast<std::uint32_t>(repeat_.size());
    }
    const std::uint32_t used = Render(v, sequence, out, capacity);
    if (config_.repeatFrames) {
      repeatKey_ = key;
      repeat_.assign(out, out + used);
    }
    return used;
  }

  std::uint32_t Render(const Values& v, std::uint64_t sequence, std::uint8_t* out, std::size_t capacity) {
    // The optics model is made on the first frame, not in the constructor.
    if (!optics_) optics_ = std::make_unique<SimulatedOptics>(config_.sample, config_.optics);
    // frame_ comes out at the model's size and is scaled below when the stream's mode differs.
    optics_->RenderTime(v.seconds, v.gain, v.hflip, v.vflip, sequence, frame_);
    const Bitmap* source = &frame_;
    if (fileMode_.width != frame_.Width() || fileMode_.height != frame_.Height()) {
      // small_ is reused from frame to frame.
      Scale(frame_, fileMode_.width, fileMode_.height, small_);
      source = &small_;
    }
    if (fileMode_.format == V4L2_PIX_FMT_YUYV) return ToYuyv(*source, out);
    return ToJpeg(*source, out, capacity);
  }

  // Nearest-neighbour: each output pixel copies the input pixel at the proportional position, by
  // integer division. Example: 1280 to 640 wide takes every second input column.
  static void Scale(const Bitmap& in, int w, int h, Bitmap& out) {
    out.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = in.Row(y * in.Height() / h);
      std::uint8_t* dst = out.Row(y);
      // Three bytes a pixel, in the BGR order ToJpeg declares.
      for (int x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 3 * (x * in.Width() / w), 3);
    }
  }

  // Rounds to nearest and clamps into 0 to 255.
  static std::uint8_t Clip(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

  // Full-range BT.601, as libv4lconvert reads it back.
  static std::uint32_t ToYuyv(const Bitmap& in, std::uint8_t* out) {
    for (int y = 0; y < in.Height(); ++y) {
      const std::uint8_t* p = in.Row(y);
      // Pixels go in pairs: each pair becomes Y0 U Y1 V, four bytes, with U and V the mean of the
      // two pixels' chroma.
      for (int x = 0; x + 1 < in.Width(); x += 2, p += 6, out += 4) {
        double yy[2], u = 0, v = 0;
        for (int k = 0; k < 2; ++k) {
          // Input bytes are in BGR order.
          const double b = p[3 * k], g = p[3 * k + 1], r = p[3 * k + 2];
          // Example: white 255,255,255 gives Y 255 and U, V 128; red 0,0,255 gives Y about 76 and
          // V about 255 after clipping.
          yy[k] = 0.299 * r + 0.587 * g + 0.114 * b;
          u += 0.5 * (0.564 * (b - yy[k]));
          v += 0.5 * (0.713 * (r - yy[k]));
        }
        out[0] = Clip(yy[0]);
        out[1] = Clip(u + 128);
        out[2] = Clip(yy[1]);
        out[3] = Clip(v + 128);
      }
    }
    // Reports the full YUYV frame, two bytes a pixel.
    return static_cast<std::uint32_t>(in.Width() * in.Height() * 2);
  }

  // libjpeg compresses into memory it allocates; up to capacity bytes are then copied into the
  // mmap buffer.
  static std::uint32_t ToJpeg(const Bitmap& in, std::uint8_t* out, std::size_t capacity) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = static_cast<JDIMENSION>(in.Width());
    cinfo.image_height = static_cast<JDIMENSION>(in.Height());
    cinfo.input_components = 3;
    // JCS_EXT_BGR, a libjpeg-turbo extension, reads the bitmap's BGR rows without conversion.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    // 4:2:2, as UVC cameras send it.
    cinfo.comp_info[0].h_samp_factor = 2;
    // Luma sampled twice horizontally and once vertically against chroma gives 4:2:2.
    cinfo.comp_info[0].v_samp_factor = 1;
    // The accurate integer DCT gives the same bytes on every run.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      // libjpeg takes non-const rows though it only reads them.
      JSAMPROW row = const_cast<JSAMPROW>(in.Row(static_cast<int>(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // used becomes the bytesused DQBUF reports.
    const std::size_t used = std::min<std::size_t>(size, capacity);
    std::memcpy(out, memory, used);
    // The buffer from jpeg_mem_dest is malloc'd and the caller's after finishing, so it is freed
    // here.
    std::free(memory);
    return static_cast<std::uint32_t>(used);
  }

  // Each line starts with monotonic seconds; flushing every line keeps the log whole if the
  // process is killed.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // With no log path configured nothing is written.
    if (log_ == nullptr) return;
    va_list args;
    va_start(args, format);
    std::fprintf(log_, "%.3f ", Now());
    std::vfprintf(log_, format, args);
    std::fputc('\n', log_);
    std::fflush(log_);
    va_end(args);
  }

  // Read once in the constructor; later environment changes do not reach the double.
  DoubleConfig config_;
  std::vector<Mode> modes_;
  // current_ follows S_FMT; fileMode_ is the mode of the buffers last allocated.
  Mode current_{V4L2_PIX_FMT_MJPEG, 1280, 1024};
  Mode fileMode_{V4L2_PIX_FMT_MJPEG, 1280, 1024};
  std::vector<Control> controls_;
  // Keyed by descriptor; Close erases the entry, so a number the kernel reuses starts fresh.
  std::map<int, std::unique_ptr<VideoFile>> video_;
  std::map<int, int> keyWriters_;  // reader -> writer of the button's pipes
  std::string root_;
  std::FILE* log_ = nullptr;
  // Starts plugged; only Unplug and PlugIn change it.
  bool plugged_ = true;
  bool replugPending_ = false;
  double unpluggedAt_ = 0;
  bool keyDown_ = false;
  int exposureSetsSincePress_ = 0;
  long framesAtLastSet_ = 0;
  long framesAtPress_ = 0;
  // Frames put into buffers, dropped ones excluded; the stall, late, key and unplug settings all
  // count against it.
  long delivered_ = 0;
  bool lateDone_ = false;
  double streamStart_ = 0;
  double clockShift_ = 0;
  // Frame n falls due at streamStart_ + clockShift_ + n/15 s; it only grows while streaming.
  std::uint64_t nextFrame_ = 1;
  // Size of the control file at the last read; see Tick.
  off_t controlSize_ = 0;
  std::size_t controlPosition_ = 0;
  std::unique_ptr<SimulatedOptics> optics_;
  std::string repeatKey_;
  std::vector<std::uint8_t> repeat_;
  Bitmap frame_;
  Bitmap small_;
};

// Per thread, so another thread's calls are still intercepted while one thread is inside the
// double.
thread_local int inside = 0;  // a call of ours that reaches the real functions

// Raises the count for a scope, so the double's own open, stat or opendir goes straight to the
// real function.
struct Inside {
  Inside() { ++inside; }
  ~Inside() { --inside; }
};

// Made on first use and never destroyed (other libraries may close files in
// their own destructors); only its folder goes when the process ends.
Camera* TheCamera() {
  // The lambda runs once; for a disabled double the pointer stays null and every wrapper passes
  // through.
  static Camera* camera = [] {
    // The guard keeps the constructor's fopen and folder calls from re-entering TheCamera while it
    // is being made.
    Inside guard;
    auto* c = new Camera;
    if (!c->Enabled()) return static_cast<Camera*>(nullptr);
    // The exit handler calls TheCamera again, which by then returns the finished object.
    std::atexit([] { TheCamera()->RemoveFolder(); });
    return c;
  }();
  return camera;
}

// handled tells the caller whether the path was the camera's; if not, the caller makes the real
// call. Calls from inside the double and null paths are never handled.
int OpenPath(const char* path, int flags, mode_t mode, bool& handled) {
  handled = false;
  if (inside || path == nullptr) return -1;
  Inside guard;
  Camera* camera = TheCamera();
  if (camera == nullptr) return -1;
  const std::string redirected = camera->Redirect(path);
  if (redirected.empty()) return -1;
  handled = true;
  std::lock_guard lock(camera->mutex);
  camera->Tick();  // a plug or unplug asked for shows in a listing
  const std::string p = path;
  // Only the two node paths become descriptors of the double; other redirected paths, such as
  // sysfs entries, open the real files in the double's folder.
  if (p == "/dev/video0" || p == "/dev/input/event9") return camera->OpenNode(p, flags);
  return R().open(redirected.c_str(), flags, mode);
}

// Null from inside the double, so the double's own closes and ioctls reach the real functions.
Camera* Ours(int fd) {
  if (inside || fd < 0) return nullptr;
  Camera* camera = TheCamera();
  if (camera == nullptr) return nullptr;
  std::lock_guard lock(camera->mutex);
  return camera->IsOurs(fd) ? camera : nullptr;
}

// The mutex is held for the whole request, so Advance and Tick never run in two threads at once.
int DoIoctl(Camera* camera, int fd, unsigned long request, void* arg) {
  Inside guard;
  std::lock_guard lock(camera->mutex);
  return camera->Ioctl(fd, request, arg);
}

// Bookkeeping under the lock first; the real close happens outside it.
int DoClose(Camera* camera, int fd) {
  {
    Inside guard;
    std::lock_guard lock(camera->mutex);
    camera->Close(fd);
  }
  return R().close(fd);
}

// Any file of the set already ready.
bool fds_ready(const pollfd* fds, nfds_t count) {
  // Lets DoPoll check the other files without waiting when a video file is already ready.
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents) return true;
  }
  return false;
}

// poll over a set that holds files of the camera.
int DoPoll(Camera* camera, pollfd* fds, nfds_t count, int timeoutMs) {
  // A negative timeout waits without end, here as a deadline never reached.
  const double end = timeoutMs < 0 ? 1e300 : Now() + timeoutMs / 1000.0;
  // A copy of the set in which video files become -1, which the real poll skips with revents 0.
  std::vector<pollfd> others(fds, fds + count);
  for (;;) {
    int ready = 0;
    double wait = 0.02;
    {
      Inside guard;
      std::lock_guard lock(camera->mutex);
      // Each round asks the camera afresh for the video files' events and the shortest time until
      // one can change.
      for (nfds_t i = 0; i < count; ++i) {
        others[i] = fds[i];
        fds[i].revents = 0;
        if (camera->IsVideo(fds[i].fd)) {
          double w = 0;
          fds[i].revents = camera->Revents(fds[i].fd, fds[i].events, w);
          wait = std::min(wait, w);
          others[i].fd = -1;
        }
      }
    }
    // The other files, the button's pipe among them, answer for themselves.
    const double left = end - Now();
    // When something is ready the other files are only checked; otherwise the wait is the camera's
    // hint or the time left, whichever is shorter, rounded up to milliseconds. Example: hint 0.005
    // s with 1 s left gives 5 ms.
    const int slice = fds_ready(fds, count) ? 0
                      : std::max(0, static_cast<int>(std::ceil(std::min(wait, std::max(left, 0.0)) * 1000)));
    const int real = R().poll(others.data(), count, slice);
    // A failure of the real poll, such as EINTR, is returned as it is.
    if (real < 0) return real;
    for (nfds_t i = 0; i < count; ++i) {
      // Video entries keep the camera's revents; the others take the real poll's.
      if (others[i].fd >= 0) fds[i].revents = others[i].revents;
      if (fds[i].revents) ++ready;
    }
    // Loops until something is ready or the deadline passes; a zero timeout returns after one
    // round.
    if (ready > 0 || Now() >= end) return ready;
  }
}

// A device node of the double, or what `fallback` (the real call) opens.
template <class Fallback>
int OpenOr(const char* path, int flags, mode_t mode, Fallback fallback) {
  // fallback runs only for paths the double does not handle, so the real call happens once at
  // most.
  bool handled = false;
  const int fd = OpenPath(path, flags, mode, handled);
  return handled ? fd : fallback();
}

}  // namespace

// The mode argument of open(2) and its kin, present only when a file may be made.
#define OPEN_MODE(flags, mode)           \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list args;                        \
    va_start(args, flags);               \
    mode = va_arg(args, mode_t);         \
    va_end(args);                        \
  }

EXPORT int open(const char* path, int flags, ...) {
  // The mode argument is read only with O_CREAT or O_TMPFILE, since otherwise the caller passed
  // none and va_arg would read an undefined value.
  OPEN_MODE(flags, mode);
  // The real open gets the same mode, 0 when none was passed.
  return OpenOr(path, flags, mode, [&] { return R().open(path, flags, mode); });
}

EXPORT int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenOr(path, flags, mode, [&] { return R().open64(path, flags, mode); });
}

EXPORT int openat(int dir, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  // dir plays no part for the camera: only absolute paths match Redirect, and any other goes to
  // the real openat with dir.
  return OpenOr(path, flags, mode, [&] { return R().openat(dir, path, flags, mode); });
}

EXPORT int openat64(int dir, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  return OpenOr(path, flags, mode, [&] { return R().openat64(dir, path, flags, mode); });
}

#undef OPEN_MODE

// Listings of /dev and /sys/class/video4linux come from the double's folder, so a reader finds the
// nodes only while the camera is plugged in.
EXPORT DIR* opendir(const char* path) {
  if (!inside) {
    Inside guard;
    if (Camera* camera = TheCamera()) {
      std::lock_guard lock(camera->mutex);
      const std::string redirected = camera->Redirect(path);
      if (!redirected.empty()) {
        camera->Tick();  // a plug or unplug asked for shows in the listing
        // The redirected folder opens through the real opendir, which the guard keeps from looping
        // back here.
        return R().opendir(redirected.c_str());
      }
    }
  }
  return R().opendir(path);
}

// access and stat use the redirected path so existence checks agree with listings; they do not
// Tick, so a pending plug shows from the next open or listing.
EXPORT int access(const char* path, int mode) {
  if (!inside) {
    Inside guard;
    if (Camera* camera = TheCamera()) {
      const std::string redirected = camera->Redirect(path);
      if (!redirected.empty()) return R().access(redirected.c_str(), mode);
    }
  }
  return R().access(path, mode);
}

EXPORT int stat(const char* path, struct stat* buf) {
  if (!inside) {
    Inside guard;
    if (Camera* camera = TheCamera()) {
      const std::string redirected = camera->Redirect(path);
      if (!redirected.empty()) {
        const int result = R().stat(redirected.c_str(), buf);
        // The nodes are character devices.
        if (result == 0 && S_ISREG(buf->st_mode)) buf->st_mode = (buf->st_mode & ~S_IFMT) | S_IFCHR;
        return result;
      }
    }
  }
  return R().stat(path, buf);
}

// Only descriptors the double made are handled; all others, including the folder's real files,
// close normally.
EXPORT int close(int fd) {
  if (Camera* camera = Ours(fd)) return DoClose(camera, fd);
  return R().close(fd);
}

EXPORT int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  // The third argument is taken as a pointer, which every request the double answers uses.
  void* arg = va_arg(args, void*);
  va_end(args);
  if (Camera* camera = Ours(fd)) return DoIoctl(camera, fd, request, arg);
  return R().ioctl(fd, request, arg);
}

EXPORT void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  // A camera fd is only checked here; the real mmap below then maps the memfd, so the reader
  // shares the double's buffer pages.
  if (Camera* camera = Ours(fd)) {
    Inside guard;
    std::lock_guard lock(camera->mutex);
    // The key pipe cannot be mapped.
    if (!camera->IsVideo(fd) || !camera->MmapAllowed(fd, length, offset)) return MAP_FAILED;
  }
  return R().mmap(address, length, protection, flags, fd, offset);
}

// mmap64 takes the same path as mmap.
EXPORT void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return mmap(address, length, protection, flags, fd, offset);
}

// The double keeps no record of the reader's mappings, so munmap passes straight through.
EXPORT int munmap(void* address, size_t length) { return R().munmap(address, length); }

EXPORT ssize_t read(int fd, void* buffer, size_t count) {
  if (Camera* camera = Ours(fd)) {
    Inside guard;
    std::lock_guard lock(camera->mutex);
    // Video files refuse read with EINVAL; key pipes are read through the real read.
    if (camera->IsVideo(fd)) {
      // UVC offers no read(): streaming only.
      errno = EINVAL;
      return -1;
    }
  }
  return R().read(fd, buffer, count);
}

// Only a set holding a video file goes to DoPoll; any other set, key pipes included, uses the real
// poll.
EXPORT int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  if (!inside) {
    for (nfds_t i = 0; i < count; ++i) {
      if (Camera* camera = Ours(fds[i].fd); camera && camera->IsVideo(fds[i].fd)) {
        return DoPoll(camera, fds, count, timeoutMs);
      }
    }
  }
  return R().poll(fds, count, timeoutMs);
}

// Translated to poll when a read or exception set holds a camera video file; otherwise passed
// through.
EXPORT int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout) {
  Camera* camera = nullptr;
  for (int fd = 0; fd < count && camera == nullptr; ++fd) {
    if ((readable && FD_ISSET(fd, readable)) || (failed && FD_ISSET(fd, failed))) {
      Camera* c = Ours(fd);
      if (c && c->IsVideo(fd)) camera = c;
    }
  }
  if (camera == nullptr) return R().select(count, readable, writable, failed, timeout);
  std::vector<pollfd> fds;
  for (int fd = 0; fd < count; ++fd) {
    short events = 0;
    if (readable && FD_ISSET(fd, readable)) events |= POLLIN;
    if (writable && FD_ISSET(fd, writable)) events |= POLLOUT;
    if (failed && FD_ISSET(fd, failed)) events |= POLLPRI;
    if (events) fds.push_back({fd, events, 0});
  }
  // The timeout becomes milliseconds, null meaning without end. Example: 1 s and 500,000 µs gives
  // 1500 ms.
  const int ms = timeout ? static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
  const int ready = DoPoll(camera, fds.data(), fds.size(), ms);
  if (ready < 0) return ready;
  // The sets are cleared and refilled from the results, as select leaves only ready descriptors.
  if (readable) FD_ZERO(readable);
  if (writable) FD_ZERO(writable);
  if (failed) FD_ZERO(failed);
  int bits = 0;
  for (const pollfd& p : fds) {
    // Readable also covers hang-up and error, so an unplugged camera wakes a select reader.
    if (readable && (p.revents & (POLLIN | POLLHUP | POLLERR))) FD_SET(p.fd, readable), ++bits;
    if (writable && (p.revents & POLLOUT)) FD_SET(p.fd, writable), ++bits;
    if (failed && (p.revents & (POLLPRI | POLLERR))) FD_SET(p.fd, failed), ++bits;
  }
  // Counts set bits, so a descriptor in two sets counts twice, as select counts.
  return bits;
}

// libv4l2 reaches the device through syscall(); six argument words are read whether used or not,
// and numbers not handled here are passed on with all six.
EXPORT long syscall(long number, ...) {
  va_list args;
  va_start(args, number);
  long a[6];
  for (long& v : a) v = va_arg(args, long);
  va_end(args);
  switch (number) {
    case SYS_openat: {
      const auto* path = reinterpret_cast<const char*>(a[1]);
      bool handled = false;
      // Only absolute paths are looked at; a relative openat goes to the kernel with its directory
      // fd.
      if (path && path[0] == '/') {
        const int fd = OpenPath(path, static_cast<int>(a[2]), static_cast<mode_t>(a[3]), handled);
        if (handled) return fd;
      }
      break;
    }
    case SYS_open: {
      bool handled = false;
      const int fd =
          OpenPath(reinterpret_cast<const char*>(a[0]), static_cast<int>(a[1]), static_cast<mode_t>(a[2]), handled);
      if (handled) return fd;
      break;
    }
    case SYS_close:
      if (Camera* camera = Ours(static_cast<int>(a[0]))) return DoClose(camera, static_cast<int>(a[0]));
      break;
    case SYS_ioctl:
      if (Camera* camera = Ours(static_cast<int>(a[0]))) {
        return DoIoctl(camera, static_cast<int>(a[0]), static_cast<unsigned long>(a[1]), reinterpret_cast<void*>(a[2]));
      }
      break;
    case SYS_mmap: {
      // Routed through the mmap wrapper, which checks camera files and maps the rest normally.
      void* result = mmap(reinterpret_cast<void*>(a[0]), static_cast<size_t>(a[1]), static_cast<int>(a[2]),
                          static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<off_t>(a[5]));
      return reinterpret_cast<long>(result);
    }
    case SYS_munmap:
      return munmap(reinterpret_cast<void*>(a[0]), static_cast<size_t>(a[1]));
    // read, poll and ppoll go through the wrappers above, so raw calls follow the camera's rules
    // too.
    case SYS_read:
      return read(static_cast<int>(a[0]), reinterpret_cast<void*>(a[1]), static_cast<size_t>(a[2]));
    case SYS_poll:
      return poll(reinterpret_cast<pollfd*>(a[0]), static_cast<nfds_t>(a[1]), static_cast<int>(a[2]));
    case SYS_ppoll: {
      const auto* t = reinterpret_cast<const timespec*>(a[2]);
      // ppoll's timespec becomes milliseconds for poll; null waits without end.
      const int ms = t ? static_cast<int>(t->tv_sec * 1000 + t->tv_nsec / 1000000) : -1;
      return poll(reinterpret_cast<pollfd*>(a[0]), static_cast<nfds_t>(a[1]), ms);
    }
    default:
      break;
  }
  // Everything else goes unchanged to the real syscall.
  return R().syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// For benchmarks in the same process: the monotonic time, in seconds, at
// which the last frame became ready to be dequeued (0 before the first).
EXPORT double vqx_camera_double_last_frame_ready() {
  // Reads the atomic without the camera's mutex; 0 when the double is disabled.
  Camera* camera = TheCamera();
  return camera ? camera->lastReady_.load() : 0;
}
