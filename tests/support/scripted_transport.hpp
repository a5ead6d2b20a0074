// A transport that stands in for the other processes of a parallel run in
// an in-process test: it records what is sent and answers each receive with
// the values set in advance for the message's kind.
#pragma once

#include <map>
#include <vector>

#include "parallel/message_transport.hpp"

struct sent_message {
  int to;
  message_tag tag;
  std::vector<double> values;
};

// Process `rank` of `size`.
class scripted_transport : public message_transport {
 public:
  explicit scripted_transport(int rank, int size = 2) : my_rank(rank), size(size) {}
  int rank() const override { return my_rank; }
  int processes() const override { return size; }
  void send(int to, message_tag tag, const int* data, int n) override {
    sent.push_back({to, tag, std::vector<double>(data, data + n)});
  }
  void send(int to, message_tag tag, const double* data, int n) override {
    sent.push_back({to, tag, std::vector<double>(data, data + n)});
  }
  void receive(int, message_tag tag, int* data, int n) override {
    for (int i = 0; i < n; ++i) data[i] = static_cast<int>(answers[tag].at(i));
  }
  void receive(int, message_tag tag, double* data, int n) override {
    for (int i = 0; i < n; ++i) data[i] = answers[tag].at(i);
  }
  int pending_message() override { return 0; }

  std::map<message_tag, std::vector<double>> answers;
  std::vector<sent_message> sent;

 private:
  int my_rank;
  int size;
};
