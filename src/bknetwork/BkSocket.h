#pragma once

#include "BkEvent.h"
#include "BkNetBuffer.h"
#include "BkNetExport.h"
#include "BkSocketLayer.h"

#include <sys/socket.h>
#include <sys/time.h>

class BkSocket;

// Told when a socket's connection has ended; may destroy the socket.
struct BK_NET_API ISocketRemover {
  virtual ~ISocketRemover() {}
  virtual void OnRemove(BkSocket* socket) = 0;
};

// A non-blocking TCP connection bound to the reactor through one read and one write event, with
// an input and an output buffer, an optional idle time-out on reading and an optional remover.
// It takes over descriptors that others have made and connected.
class BK_NET_API BkSocket {
public:
  enum { SD_RECEIVE = 0, SD_SEND = 1, SD_BOTH = 2 };
  // Queued output beyond this ends the connection instead of growing without bound.
  static constexpr unsigned int kDefaultOutputLimit = 8u << 20;

  BkSocket(BkIOReactor* reactor, unsigned int inSize, unsigned int outSize);
  virtual ~BkSocket();
  BkSocket(const BkSocket&) = delete;
  BkSocket& operator=(const BkSocket&) = delete;

  virtual void OnConnect() = 0;
  virtual void OnDisconnect(bool timedOut) = 0;
  virtual void OnError(int code, const char* text) = 0;
  // All buffered input from its first byte: the bytes consumed (0: wait for more), or a negative
  // value to end the connection.
  virtual int OnRecv(const unsigned char* data, unsigned int len) = 0;

  bool Open(unsigned int fd, unsigned int timeoutSec);
  bool IsOpen() const { return m_socket != INVALID_SOCKET; }
  unsigned int GetHandle() { return m_socket; }

  // Zero bytes on an open socket queue nothing and succeed.
  bool SendBuffer(const unsigned char* data, unsigned int len);
  // SendBuffer without the copy: room for len (at least 1) bytes of output that the caller fills
  // before it returns to the loop; null, with SendBuffer's report, when they cannot be queued.
  unsigned char* AppendOutput(unsigned int len);
  // Reads what queuing output reads, so that, asked of many sockets in a row before sending to
  // each, their waits on memory overlap.
  void WarmForSend() const;
  bool HandleRead();
  void HandleSend();
  void HandleClose(bool timedOut);
  void Shutdown(int how);

  void SetAddress(sockaddr* addr);
  sockaddr* GetAddress() { return m_addr; }
  void SetRemover(ISocketRemover* remover) { m_remover = remover; }

  void SetOutputLimit(unsigned int bytes) { m_outputLimit = bytes; }
  unsigned int GetOutputLimit() const { return m_outputLimit; }

protected:
  void Release();

private:
  friend class BkSocketAcceptor;  // keeps accepted sockets in a list through m_entry

  struct Entry {
    BkSocket* next;
    BkSocket** prev;  // the pointer that points at this socket
  };

  // Adds the write event unless it is already waiting: one event_add per pass, not per frame.
  void ArmWrite();
  // The same for output just queued: the send is tried in a coming pass without asking epoll
  // first, which a socket that is writable, as nearly all are, does not need.
  void ScheduleWrite();

  Entry m_entry;
  BkIOReactor* m_reactor;
  SOCKET m_socket;
  BkEvent m_writeEvent;
  BkEvent m_readEvent;
  BkNetBuffer m_inbuf;
  BkNetBuffer m_outbuf;
  timeval m_timeout;
  sockaddr* m_addr;
  ISocketRemover* m_remover;
  unsigned int m_outputLimit;
  bool m_writeArmed;
  // Output was refused and the connection is ending: reported once, later sends fail quietly.
  bool m_outputRefused;
};
