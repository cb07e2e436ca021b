# An FTP server for the FTP tests: pyftpdlib on 127.0.0.1, a port of its own (printed on the
# first line), one user over one folder; optionally TLS (then required for commands and data),
# or a hostile listing.
#   ftp_server.py ROOT USER PASSWORD [--cert FILE] [--hostile]
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
cert = sys.argv[sys.argv.index("--cert") + 1] if "--cert" in sys.argv else None
hostile = "--hostile" in sys.argv
logging.basicConfig(level=logging.ERROR)

base = TLS_FTPHandler if cert else FTPHandler

HOSTILE = [
    "type=file;size=4; ../escape.txt",
    "type=file;size=4; /etc/escape.txt",
    "type=file;size=4; C:escape.txt",
    "type=file;size=4; sub\\escape.txt",
    "type=dir; ..",
    "type=dir; .",
    "type=file;size=4; bad\x01name",
    "type=file;size=4; ",
    "type=file;size=4; plain.txt",
]


class DataHandler(TLS_DTPHandler):
    # pyftpdlib 1.5.7 closes a data connection that has bytes to read before the transfer
    # command arrived, taking them for the client hanging up. A TLS client may start the data
    # connection's handshake as soon as it connects (libcurl does), so while the handshake is
    # pending the connection is readable: the hello is answered instead of dropped.
    def readable(self):
        return self._ssl_accepting or super().readable()


class Handler(base):
    def ftp_MLSD(self, path):
        if not hostile:
            return super().ftp_MLSD(path)
        data = "".join(line + "\r\n" for line in HOSTILE).encode("latin-1")
        self.push_dtp_data(data, isproducer=False, cmd="MLSD")
        return path


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
Handler.authorizer = authorizer
if cert:
    from OpenSSL import SSL

    Handler.certfile = cert
    Handler.ssl_options = SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3
    Handler.dtp_handler = DataHandler
    Handler.tls_control_required = True
    Handler.tls_data_required = True
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
