#include "account_e2e/devservice_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace brenvoly {
namespace {

std::string read_first_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

std::optional<std::filesystem::path> DevserviceProcess::entry_point() {
  const auto entry = std::filesystem::path(BRENVOLY_SOURCE_DIR) / "devservice/dist/src/main.js";
  if (!std::filesystem::exists(entry) || std::system("node --version > /dev/null 2>&1") != 0) return std::nullopt;
  return entry;
}

DevserviceProcess::DevserviceProcess(const std::filesystem::path& entry, std::vector<std::string> extra_args) {
  const std::string data = (folder_.path() / "data").string();
  const std::string ca = (folder_.path() / "ca").string();
  std::vector<std::string> args{"node", entry.string(), "--port",   "0",  "--admin-port", "0",
                                "--strict", "--data-dir", data, "--ca-dir", ca};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("node could not be started");
  }
  output_ = out[0];
  const std::string line = read_first_line(output_);
  if (!line.starts_with("LISTENING ")) {
    stop();  // the constructor fails, so no destructor will
    throw std::runtime_error("the service said: " + line);
  }
  const auto listening = nlohmann::json::parse(line.substr(10));
  port_ = listening.at("port").get<unsigned>();
  admin_port_ = listening.at("adminPort").get<unsigned>();
  ca_file_ = listening.at("caFile").get<std::string>();
}

DevserviceProcess::~DevserviceProcess() { stop(); }

void DevserviceProcess::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  ::close(output_);
  pid_ = -1;
}

ServiceEndpoint DevserviceProcess::endpoint() const {
  std::ifstream authority(ca_file_);
  std::stringstream pem;
  pem << authority.rdbuf();
  HttpClientOptions options;
  options.extra_trust_pem = pem.str();
  return ServiceEndpoint{"https://127.0.0.1:" + std::to_string(port_) + "/api/v1", options};
}

DevserviceProcess::AdminAnswer DevserviceProcess::admin(std::string_view method, std::string_view path,
                                                        const nlohmann::json& body) const {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(admin_port_)});
  const std::string text = body.is_null() ? std::string() : body.dump();
  const std::string request = std::string(method) + " " + std::string(path) +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(text.size()) +
                              "\r\n\r\n" + text;
  boost::asio::write(socket, boost::asio::buffer(request));
  std::string answer;
  boost::system::error_code ended;
  boost::asio::read(socket, boost::asio::dynamic_buffer(answer), ended);
  // "HTTP/1.1 204 No Content\r\n..."
  const auto head_end = answer.find("\r\n\r\n");
  if (head_end == std::string::npos || head_end < 12) throw std::runtime_error("the admin port did not answer");
  const std::string answer_body = answer.substr(head_end + 4);
  return {std::stoi(answer.substr(9, 3)), answer_body.empty() ? nlohmann::json() : nlohmann::json::parse(answer_body)};
}

nlohmann::json DevserviceProcess::request_log() const { return admin("GET", "/requests").body; }

}  // namespace brenvoly
