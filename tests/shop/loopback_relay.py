"""The shared server on 127.0.0.1 inside a case's own network namespace: every connection taken
there is passed on, byte for byte, to the server's socket, which every namespace can reach. So a
case names the server by address and port as a bench on the network does, and each case still
has the factory default address and port 111 to itself for its unit."""
import socket
import sys
import threading

# Longer than any case runs: a connection silent for this long is given up.
IDLE_S = 600
CONNECT_S = 10


class LoopbackRelay:
    def __init__(self, port, server_socket, host="127.0.0.1"):
        self.server_socket = str(server_socket)
        self.listener = socket.create_server((host, port))
        threading.Thread(target=self._take, daemon=True).start()

    def close(self):
        self.listener.close()

    def _take(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return  # closed
            server = socket.socket(socket.AF_UNIX)
            server.settimeout(CONNECT_S)
            try:
                server.connect(self.server_socket)
            except OSError as error:
                print(f"relay: cannot reach {self.server_socket}: {error}", file=sys.stderr)
                server.close()
                client.close()
                continue
            for end in (client, server):
                end.settimeout(IDLE_S)
            pair = (client, server)
            threading.Thread(target=_pass_on, args=(client, server, pair), daemon=True).start()
            threading.Thread(target=_pass_on, args=(server, client, pair), daemon=True).start()


def _pass_on(source, sink, pair):
    """Copies what `source` sends to `sink`; when either end closes, both are shut down. Each
    socket is closed by the one thread that reads it."""
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass  # the connection ended on one side; both are shut down below
    for end in pair:
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass  # already shut down by the other direction
    source.close()
