// The MPI transport of the parallel evaluation and the session that installs
// it. Every message is a fixed-size array sent point to point on
// MPI_COMM_WORLD with its kind as the tag. The master never blocks without a
// bound: its sends and receives are non-blocking requests tested until done
// or until the timeout, so a slave that has died or hangs ends the run
// instead of stalling it. A slave waits for its master as long as it takes.
#include "mpi_session.hpp"

#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/temp_file_registry.hpp"
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"

namespace {

constexpr double default_timeout_seconds = 3600.0;

class mpi_transport : public message_transport {
 public:
  explicit mpi_transport(double timeout) : timeout_seconds(timeout) {
    MPI_Comm_rank(MPI_COMM_WORLD, &my_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
  }

  int rank() const override { return my_rank; }
  int processes() const override { return size; }

  void send(int to, message_tag tag, const int* data, int n) override {
    transfer_to(to, tag, const_cast<int*>(data), n, MPI_INT, true);
  }
  void send(int to, message_tag tag, const double* data, int n) override {
    transfer_to(to, tag, const_cast<double*>(data), n, MPI_DOUBLE, true);
  }
  void receive(int from, message_tag tag, int* data, int n) override {
    transfer_to(from, tag, data, n, MPI_INT, false);
  }
  void receive(int from, message_tag tag, double* data, int n) override {
    transfer_to(from, tag, data, n, MPI_DOUBLE, false);
  }

  int pending_message() override {
    int flag = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
    return flag ? status.MPI_TAG : 0;
  }

 private:
  void transfer_to(int peer, message_tag tag, void* data, int n, MPI_Datatype type, bool sending) {
    const int t = static_cast<int>(tag);
    if (my_rank != 0) {
      if (sending) {
        MPI_Send(data, n, type, peer, t, MPI_COMM_WORLD);
      } else {
        MPI_Recv(data, n, type, peer, t, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      }
      return;
    }
    MPI_Request request;
    if (sending) {
      MPI_Isend(data, n, type, peer, t, MPI_COMM_WORLD, &request);
    } else {
      MPI_Irecv(data, n, type, peer, t, MPI_COMM_WORLD, &request);
    }
    wait_bounded(request, peer);
  }

  // Tests the request until it completes: busily for the first tenth of a
  // second, as a blocking receive would, then once a millisecond, so a
  // long evaluation of the slaves does not keep the master's processor.
  void wait_bounded(MPI_Request& request, int peer) {
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    const auto limit = std::chrono::duration<double>(timeout_seconds);
    for (;;) {
      int done = 0;
      MPI_Test(&request, &done, MPI_STATUS_IGNORE);
      if (done) return;
      const clock::duration waited = clock::now() - start;
      if (waited > limit) {
        ad_fatal("Error -- no answer from slave " + std::to_string(peer) + " within " +
                     std::to_string(static_cast<long>(timeout_seconds)) + " seconds\n",
                 1);
        return;
      }
      if (waited > std::chrono::milliseconds(100)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int my_rank = 0;
  int size = 1;
  double timeout_seconds;
};

mpi_transport* transport = nullptr;
ad_exit_function program_exit = nullptr;
bool finalized = false;

void finish() {
  if (finalized) return;
  finalized = true;
  if (transport->rank() == 0) stop_serving_slaves();
  MPI_Finalize();
}

void parallel_exit(int status) {
  const bool orderly = status == 0 || (transport->rank() == 0 && slaves_idle());
  if (!orderly && !finalized) {
    // The abort ends this process without its exit handlers.
    std::cerr.flush();
    std::cout.flush();
    remove_all_recorded_temp_files();
    MPI_Abort(MPI_COMM_WORLD, status);
  }
  finish();
  if (program_exit) program_exit(status);
  std::exit(status);
}

double read_timeout(int argc, char** argv) {
  int nopt = 0;
  const int on = option_match(argc, argv, "-mpitimeout", nopt);
  if (on < 0) return default_timeout_seconds;
  const double t = nopt > 0 ? std::strtod(argv[on + 1], nullptr) : 0.0;
  if (!(t > 0.0)) {
    std::cerr << "Usage -mpitimeout option needs positive number  -- ignored\n";
    return default_timeout_seconds;
  }
  return t;
}

}  // namespace

mpi_session::mpi_session(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  transport = new mpi_transport(read_timeout(argc, argv));
  install_message_transport(transport);
  program_exit = ad_exit;
  ad_exit = parallel_exit;
}

mpi_session::~mpi_session() {
  finish();
  ad_exit = program_exit;
  install_message_transport(nullptr);
  delete transport;
  transport = nullptr;
}
