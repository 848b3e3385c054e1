"""Writes every research protocol line, some of them split over two writes."""
import sys
import time

out = sys.stdout.buffer


def write(data: bytes) -> None:
    out.write(data)
    out.flush()


write(b"PROGRESS:START:3\n")
write(b"PROGRESS:LOGIN_CONFIRMED\n")
write(b"PROGRESS:COMPL")
time.sleep(0.2)
write(b"ETE:https://www.linkedin.com/in/ana-example\n")
write(b"PROGRESS:ERROR:https://www.linkedin.com/in/ben-example:Profile unavailable: private\n")
name = "Zoë Müller".encode("utf-8")
write(b"Researching " + name[:3])
time.sleep(0.2)
write(name[3:] + b"\r")
time.sleep(0.2)
write(b"\n{\"profiles\": 3}\n")
write(b"PROGRESS:REDIRECT:INVESTOR_TABLE\n")
write(b"PROGRESS:FINISHED")
