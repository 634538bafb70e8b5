#pragma once
// One running instance per user session: the first launch listens on a local socket in the
// user's runtime folder; later launches hand their arguments over to it and end.

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "lib/expected.h"
#include "platform/qt/hand_over_message.h"

namespace brenvoly {

class SingleInstanceServer final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const HandOver& hand_over)>;

  explicit SingleInstanceServer(std::unique_ptr<QLocalServer> server);
  // Hand-overs are delivered on the main thread.
  void set_handler(Handler handler) { handler_ = std::move(handler); }

 private:
  void accept(QLocalSocket* socket);

  std::unique_ptr<QLocalServer> server_;
  Handler handler_;
};

// The server when this is the first instance; none after this launch was handed over to a
// running one. An error when neither can be done.
using Claim = expected<std::unique_ptr<SingleInstanceServer>, std::string>;
Claim claim_single_instance(std::string_view app_identifier, const HandOver& this_launch);

}  // namespace brenvoly
