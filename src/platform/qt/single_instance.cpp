#include "platform/qt/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "platform/environment.h"

namespace brenvoly {
namespace {

constexpr int connect_timeout_ms = 1000;
constexpr int answer_timeout_ms = 5000;
constexpr int lock_timeout_ms = 10000;
const QByteArray accepted_answer = "ok\n";


// The user's runtime folder, or a private folder of this user under the temporary folder.
expected<std::filesystem::path, std::string> runtime_folder(std::string_view app_identifier) {
  if (auto runtime = environment_variable("XDG_RUNTIME_DIR"); runtime && runtime->starts_with('/')) {
    return std::filesystem::path(*runtime);
  }
  const auto folder = std::filesystem::path(QDir::tempPath().toStdString()) /
                      (std::string(app_identifier) + "-" + std::to_string(getuid()));
  ::mkdir(folder.c_str(), 0700);
  // Someone else's folder, or one others may write to, could hold a socket that impersonates us.
  struct stat status{};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
      (status.st_mode & 077) != 0) {
    return unexpected("the instance folder " + folder.string() + " is not a private folder of this user");
  }
  return folder;
}

// None when no instance listens; otherwise the outcome of handing this launch over to it.
std::optional<Claim> claim_by_hand_over(const QString& socket_path, const HandOver& launch) {
  QLocalSocket socket;
  socket.connectToServer(socket_path);
  if (!socket.waitForConnected(connect_timeout_ms)) return std::nullopt;
  socket.write(QByteArray::fromStdString(encode_hand_over(launch)));
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(answer_timeout_ms)) answer += socket.readAll();
  if (answer != accepted_answer) {
    return Claim(unexpected(std::string("the running instance did not accept this launch")));
  }
  return Claim(std::unique_ptr<SingleInstanceServer>());
}

}  // namespace

SingleInstanceServer::SingleInstanceServer(std::unique_ptr<QLocalServer> server) : server_(std::move(server)) {
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) accept(socket);
  });
}

void SingleInstanceServer::accept(QLocalSocket* socket) {
  auto received = std::make_shared<QByteArray>();
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // A client that never finishes its line is cut off.
  QTimer::singleShot(answer_timeout_ms, socket, [socket] { socket->abort(); });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
    *received += socket->readAll();
    const auto end = received->indexOf('\n');
    if (end < 0) {
      if (static_cast<std::size_t>(received->size()) > max_hand_over_bytes) socket->abort();
      return;
    }
    const auto launch = decode_hand_over(received->left(end).toStdString());
    if (!launch) {
      qWarning("ignored a hand-over from a second launch: %s", launch.error().c_str());
      socket->abort();
      return;
    }
    socket->write(accepted_answer);
    socket->disconnectFromServer();
    if (handler_) handler_(*launch);
  });
}

Claim claim_single_instance(std::string_view app_identifier, const HandOver& this_launch) {
  const auto folder = runtime_folder(app_identifier);
  if (!folder) return unexpected(folder.error());
  const auto socket_path = QString::fromStdString((*folder / (std::string(app_identifier) + ".sock")).string());
  const auto lock_path = QString::fromStdString((*folder / (std::string(app_identifier) + ".lock")).string());

  if (auto claimed = claim_by_hand_over(socket_path, this_launch)) return std::move(*claimed);
  // Two launches at once: the lock lets one of them set up the server while the other waits
  // and then hands over to it. A lock left by a crashed instance is taken over.
  QLockFile lock(lock_path);
  if (!lock.tryLock(lock_timeout_ms)) return unexpected(std::string("another launch holds the instance lock"));
  if (auto claimed = claim_by_hand_over(socket_path, this_launch)) return std::move(*claimed);
  // Nobody answers on the socket: whatever is left there is from an instance that crashed.
  QLocalServer::removeServer(socket_path);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(socket_path)) {
    return unexpected("cannot listen for later launches: " + server->errorString().toStdString());
  }
  return std::make_unique<SingleInstanceServer>(std::move(server));
}

}  // namespace brenvoly
