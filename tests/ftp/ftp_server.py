# An FTP server for the FTP tests: pyftpdlib on 127.0.0.1, a port of its own (printed on the
# first line), one user over one folder; optionally TLS, or a hostile listing.
#   ftp_server.py ROOT USER PASSWORD [--cert FILE] [--hostile]
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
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
    # pyftpdlib's data channels do not complete a TLS 1.3 handshake; 1.2 is what it serves.
    Handler.ssl_options = SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_TLSv1_3
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
