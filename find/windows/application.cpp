// The dialogs' Qt application (application.h).
#include "windows/application.h"

#include <dlfcn.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

#include "erp/error.h"

namespace erp::quiran::windows {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);)
    if (!part.empty()) out.push_back(part);
  return out;
}

// Whether the platform plugin `name` is installed where Qt looks for it.
bool PluginInstalled(const std::string& name) {
  std::vector<std::string> dirs;
  for (const std::string& d : Split(Env("QT_QPA_PLATFORM_PLUGIN_PATH"), ':')) dirs.push_back(d);
  for (const std::string& d : Split(Env("QT_PLUGIN_PATH"), ':')) dirs.push_back(d + "/platforms");
  dirs.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  std::error_code ec;
  for (const std::string& d : dirs)
    if (std::filesystem::exists(d + "/libq" + name + ".so", ec)) return true;
  return false;
}

// Whether the X display can be opened: through the X client library that
// Qt's own X plugin uses, so that an unreachable server or a refused
// authorisation is found here rather than by Qt.
std::string XDisplayProblem(const std::string& display) {
  if (display.empty()) return "DISPLAY is not set";
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return "the X client library is not installed";
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  std::string problem;
  if (!connect || !has_error || !disconnect) {
    problem = "the X client library is not usable";
  } else {
    void* c = connect(display.c_str(), nullptr);
    if (!c || has_error(c)) problem = "the X display " + display + " cannot be opened";
    if (c) disconnect(c);
  }
  // The library stays loaded: Qt's X plugin will use it.
  return problem;
}

// Whether a Wayland compositor listens where the client library looks.
std::string WaylandProblem() {
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  const std::string path = name[0] == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no Wayland display is running at " + path;
  return "";
}

// The platforms Qt would try, in order: QT_QPA_PLATFORM's list (each name
// before its options), or the X platform when only DISPLAY is set.
std::vector<std::string> Platforms() {
  std::vector<std::string> out;
  for (const std::string& entry : Split(Env("QT_QPA_PLATFORM"), ';')) out.push_back(entry.substr(0, entry.find(':')));
  if (out.empty() && !Env("DISPLAY").empty()) out.push_back("xcb");
  return out;
}

}  // namespace

std::string PlatformProblem() {
  const std::vector<std::string> platforms = Platforms();
  if (platforms.empty()) return "no display is available";
  std::string why;
  for (const std::string& p : platforms) {
    std::string problem;
    if (!PluginInstalled(p)) problem = "the window platform '" + p + "' is not installed";
    else if (p == "xcb") problem = XDisplayProblem(Env("DISPLAY"));
    else if (p.rfind("wayland", 0) == 0) problem = WaylandProblem();
    if (problem.empty()) return "";
    why += (why.empty() ? "" : "; ") + problem;
  }
  return why;
}

QApplication& DialogApplication() {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  if (QCoreApplication* core = QCoreApplication::instance()) {
    auto* app = qobject_cast<QApplication*>(core);
    if (!app) Raise(kErrInvalidCall, "The dialog cannot be shown: the program's Qt application has no widgets");
    if (core->thread() != QThread::currentThread())
      Raise(kErrInvalidCall, "The dialog cannot be shown: the window system runs on another thread");
    return *app;
  }
  const std::string problem = PlatformProblem();
  if (!problem.empty()) Raise(kErrInvalidCall, "The dialog cannot be shown: " + problem);
  // Made once and kept to the end of the process, as a client's own
  // application would be; its arguments must outlive it.
  static int argc = 1;
  static char name[] = "erp";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

}  // namespace erp::quiran::windows
