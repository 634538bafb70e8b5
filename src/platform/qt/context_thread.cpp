#include "platform/qt/context_thread.h"

#include <pthread.h>

#include <optional>

#include "platform/qt/fatal_error.h"

namespace brenvoly {
namespace {

struct ContextJob {
  const AssetTable* assets;
  std::optional<AppContext> context;  // empty when the build threw
};

void* build_context(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  pthread_setname_np(pthread_self(), "app-context");
  try {
    job->context = build_app_context(*job->assets);
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

}  // namespace

AppContext build_app_context_on_thread(const AssetTable& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0) fatal_error("unable to create thread with 8MiB stack");
  const bool created = pthread_attr_setstacksize(&attributes, context_thread_stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, build_context, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) fatal_error("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.context) fatal_error("the generated application context panicked during creation");
  return std::move(*job.context);
}

}  // namespace brenvoly
