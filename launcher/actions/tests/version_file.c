/* A program that only carries a version resource: the file versions of the DLLARBITRATE tests. */
int main(void)
{
    return 0;
}
