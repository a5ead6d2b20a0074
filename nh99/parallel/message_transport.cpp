// The installed transport and the two numbers a model reads from it.
#include "parallel/message_transport.hpp"

namespace {

message_transport* current = nullptr;

}  // namespace

void install_message_transport(message_transport* transport) { current = transport; }

message_transport* installed_message_transport() { return current; }

int parallel_rank() { return current ? current->rank() : 0; }

int number_of_slaves() { return current ? current->processes() - 1 : 0; }

parallel_mode current_parallel_mode() {
  if (current == nullptr) return no_parallel_manager;
  return current->rank() == 0 ? parallel_master : parallel_slave;
}
