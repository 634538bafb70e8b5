#pragma once
// The managed state of the connection phase. Nothing sets a phase in this build yet, so
// it holds no snapshot.

namespace brenvoly {

struct ConnectionState {};

}  // namespace brenvoly
